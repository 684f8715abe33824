// Runs the screen functions of the helper module as its arguments say, for the end-to-end
// tests. The first argument names a report file; what the program learns (cursor positions,
// colour variables, keys) goes there, one line each, so that the screen holds only what the
// screen functions put on it. Steps:
//   text T      print T
//   move X Y    move_cursor(X, Y)
//   pos         report "pos <cursor_x()> <cursor_y()>"
//   clear       clear_screen()
//   fg C, bg C  set_text_color(C), set_back_color(C); report "colors <text_color> <back_color>"
//   wait MS     wait_ms(MS)
//   key         report "waiting", then read a key and report "key <code>"
//   until_key   report "ready", then wait until a key is pending, without reading it
//   pressed     report "pressed <0 or 1>" for key_pressed()
// The report ends with "done".
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "helpers/helpers.h"
#include "platform/console.h"

namespace {

std::FILE* report = nullptr;

void say(const char* format, ...) __attribute__((format(printf, 1, 2)));

void say(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(report, format, args);
    va_end(args);
    std::fflush(report);
}

int number(const char* text) {
    return static_cast<int>(std::strtol(text, nullptr, 10));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || (report = std::fopen(argv[1], "w")) == nullptr) {
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        const char* step = argv[i];
        const bool has_one = i + 1 < argc;
        const bool has_two = i + 2 < argc;
        if (std::strcmp(step, "text") == 0 && has_one) {
            platform::console_print("%s", argv[++i]);
        } else if (std::strcmp(step, "move") == 0 && has_two) {
            move_cursor(static_cast<std::int16_t>(number(argv[i + 1])),
                        static_cast<std::int16_t>(number(argv[i + 2])));
            i += 2;
        } else if (std::strcmp(step, "pos") == 0) {
            const int x = cursor_x();
            const int y = cursor_y();
            say("pos %d %d\n", x, y);
        } else if (std::strcmp(step, "clear") == 0) {
            clear_screen();
        } else if ((std::strcmp(step, "fg") == 0 || std::strcmp(step, "bg") == 0) && has_one) {
            (step[0] == 'f' ? set_text_color : set_back_color)(number(argv[++i]));
            say("colors %d %d\n", text_color, back_color);
        } else if (std::strcmp(step, "wait") == 0 && has_one) {
            wait_ms(number(argv[++i]));
        } else if (std::strcmp(step, "key") == 0) {
            say("waiting\n");
            say("key %d\n", read_key());
        } else if (std::strcmp(step, "until_key") == 0) {
            say("ready\n");
            while (!key_pressed()) {
                wait_ms(10);
            }
        } else if (std::strcmp(step, "pressed") == 0) {
            say("pressed %d\n", key_pressed() ? 1 : 0);
        } else {
            say("bad step %s\n", step);
            return 2;
        }
    }
    say("done\n");
    std::fclose(report);
    return 0;
}
