#include "addressbook/menu.h"
#include "platform/console.h"

int main(int, char**) {
    platform::console_keys_begin();
    run_menu();
    return 0;
}
