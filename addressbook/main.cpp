#include "addressbook/menu.h"

int main(int, char**) {
    run_menu();
    return 0;
}
