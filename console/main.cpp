#include "menu.h"

int main() {
  Menu menu;
  return menu.run();
}
