// Times what a user sees on an X display, for the whole-program benchmarks:
//
//   xwatch shown TITLE X Y COLOUR -- PROGRAM [ARGS...]
//       starts the program and waits until its window named TITLE is on the screen and painted
//       (the pixel at X,Y inside it has COLOUR); prints the milliseconds and the program's pid.
//   xwatch painted WINDOW X Y W H COLOUR -- COMMAND [ARGS...]
//       runs the command (a key press, say), then waits until some pixel of the rectangle
//       inside WINDOW has COLOUR; prints the milliseconds from the command's start.
//   xwatch answered KEYSYM WINDOW X Y W H COLOUR
//       presses and releases the key (KEYSYM in hex: ff0d is Return) as a user would, through
//       the display's test extension, then waits as `painted` does; prints the milliseconds
//       from the press. No other program is started in between, whose start-up would count.
//   xwatch doubleclicked TARGET TX TY WINDOW X Y W H COLOUR
//       double-clicks the first button at TX,TY inside the TARGET window as a user would,
//       through the display's test extension (the clicks 30 ms apart), then waits as `painted`
//       does; prints the milliseconds from the second press.
//   xwatch frames WINDOW SECONDS
//       counts the frames drawn into WINDOW over the span and prints the count; a video that
//       plays at its rate without dropping draws its frame rate times the span.
//
// COLOUR is RRGGBB in hex; a pixel matches when each channel is within 40 of it. Gives up
// after 60 s with exit status 1.
//
// It sleeps until the display tells it something: a window mapped, or drawing in the watched
// window (the X Damage extension), and only then looks at the pixels, so that the watcher
// takes no processor time from the program it times.
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
constexpr auto kGiveUp = std::chrono::seconds(60);

template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <class Reply>
ReplyPtr<Reply> Own(Reply* reply)
{
    return ReplyPtr<Reply>(reply, &std::free);
}

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool Near(int red, int green, int blue) const
    {
        return std::abs(red - r) <= 40 && std::abs(green - g) <= 40 && std::abs(blue - b) <= 40;
    }
};

Rgb ParseColour(const char* text)
{
    const unsigned long value = std::strtoul(text, nullptr, 16);
    return {int(value >> 16 & 0xff), int(value >> 8 & 0xff), int(value & 0xff)};
}

class Display {
public:
    Display() : connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(connection)) {
            std::fprintf(stderr, "xwatch: no X display\n");
            std::exit(2);
        }
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        WatchDrawingStart();
    }
    ~Display() { xcb_disconnect(connection); }

    xcb_connection_t* connection;
    xcb_window_t root;

    std::string Title(xcb_window_t window) const
    {
        auto reply = Own(xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
            nullptr));
        if (!reply)
            return {};
        return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           xcb_get_property_value_length(reply.get()));
    }

    bool Viewable(xcb_window_t window) const
    {
        auto reply = Own(xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, window), nullptr));
        return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    std::vector<xcb_window_t> Children(xcb_window_t window) const
    {
        auto reply = Own(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
        if (!reply)
            return {};
        const xcb_window_t* children = xcb_query_tree_children(reply.get());
        return {children, children + xcb_query_tree_children_length(reply.get())};
    }

    // A viewable window named `title` among the top-level windows and their children (a
    // window manager puts each client inside a frame of its own).
    std::optional<xcb_window_t> FindShown(const std::string& title) const
    {
        for (xcb_window_t top : Children(root)) {
            std::vector<xcb_window_t> candidates = Children(top);
            candidates.push_back(top);
            for (xcb_window_t window : candidates)
                if (Title(window) == title && Viewable(window))
                    return window;
        }
        return std::nullopt;
    }

    // Whether some pixel of the rectangle has the colour (24-bit TrueColor, 32 bits a pixel).
    bool HasColour(xcb_window_t window, int x, int y, int width, int height, Rgb colour) const
    {
        auto image = Own(xcb_get_image_reply(
            connection,
            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, int16_t(x), int16_t(y),
                          uint16_t(width), uint16_t(height), ~0u),
            nullptr));
        if (!image)
            return false;
        const uint8_t* data = xcb_get_image_data(image.get());
        const int length = xcb_get_image_data_length(image.get());
        for (int i = 0; i + 3 < length; i += 4)
            if (colour.Near(data[i + 2], data[i + 1], data[i]))
                return true;
        return false;
    }

    // Wakes on the windows made and mapped inside the window (the root: every top-level one).
    void WatchChildrenOf(xcb_window_t window)
    {
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection);
    }

    // Wakes on drawing in the window. Without the Damage extension, the waits below are short
    // instead.
    void WatchDrawingIn(xcb_window_t window)
    {
        if (!damageEvent)
            return;
        damage = xcb_generate_id(connection);
        xcb_damage_create(connection, damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        xcb_flush(connection);
    }

    bool CanWatchDrawing() const { return damageEvent != 0; }

    // The key that the keyboard map gives the keysym, or 0 when there is none.
    xcb_keycode_t KeycodeOf(xcb_keysym_t keysym) const
    {
        const xcb_setup_t* setup = xcb_get_setup(connection);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        auto map = Own(xcb_get_keyboard_mapping_reply(
            connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, uint8_t(count)), nullptr));
        if (!map)
            return 0;
        const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(map.get());
        const int perKey = map->keysyms_per_keycode;
        for (int key = 0; key < count; ++key)
            for (int i = 0; i < perKey; ++i)
                if (keysyms[key * perKey + i] == keysym)
                    return xcb_keycode_t(setup->min_keycode + key);
        return 0;
    }

    // The key goes down and up as if typed, to whichever window has the keyboard focus.
    void Press(xcb_keycode_t key)
    {
        xcb_test_fake_input(connection, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(connection, XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(connection);
    }

    // The pointer goes to x,y inside the window and its first button goes down and up there.
    void Click(xcb_window_t window, int x, int y)
    {
        xcb_warp_pointer(connection, XCB_NONE, window, 0, 0, 0, 0, int16_t(x), int16_t(y));
        xcb_test_fake_input(connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(connection);
    }

    // What the display told while waiting.
    struct Told {
        bool mapped = false;
        bool drawn = false;
    };

    // Sleeps until the display tells something or the time is up (a short time without the
    // Damage extension, when drawing cannot wake the wait).
    Told Wait(milliseconds timeout)
    {
        Told told = TakeEvents();
        if (told.mapped || told.drawn)
            return told;
        if (!damageEvent)
            timeout = std::min(timeout, milliseconds(2));
        pollfd display{xcb_get_file_descriptor(connection), POLLIN, 0};
        poll(&display, 1, static_cast<int>(timeout.count()));
        return TakeEvents();
    }

private:
    void WatchDrawingStart()
    {
        const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_damage_id);
        if (!extension || !extension->present)
            return;
        auto version = Own(xcb_damage_query_version_reply(
            connection, xcb_damage_query_version(connection, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
            nullptr));
        if (version)
            damageEvent = uint8_t(extension->first_event + XCB_DAMAGE_NOTIFY);
    }

    // The events already read or waiting on the connection; new windows are watched for their
    // children, and a drawing report is taken back so that the next drawing reports again.
    Told TakeEvents()
    {
        Told told;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const int type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY)
                WatchChildrenOf(reinterpret_cast<xcb_create_notify_event_t*>(event)->window);
            told.mapped = told.mapped || type == XCB_MAP_NOTIFY;
            told.drawn = told.drawn || (damageEvent && type == damageEvent);
            std::free(event);
        }
        if (told.drawn) {
            xcb_damage_subtract(connection, damage, XCB_NONE, XCB_NONE);
            xcb_flush(connection);
        }
        return told;
    }

    uint8_t damageEvent = 0;   // 0 without the Damage extension
    xcb_damage_damage_t damage = XCB_NONE;
};

pid_t Start(char** argv)
{
    const pid_t pid = fork();
    if (pid == 0) {
        // The program's output would hold the pipe of whoever reads ours.
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execvp(argv[0], argv);
        std::perror("xwatch: exec");
        _exit(127);
    }
    return pid;
}

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Waits until some pixel of the rectangle inside the watched window has the colour; false,
// with a message, when it has not within kGiveUp of `start`.
bool WaitForColour(Display& display, xcb_window_t window, int x, int y, int width, int height, Rgb colour,
                   Clock::time_point start)
{
    while (!display.HasColour(window, x, y, width, height, colour)) {
        if (Clock::now() - start > kGiveUp) {
            std::fprintf(stderr, "xwatch: the colour did not show within %lld s\n",
                         static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(kGiveUp).count()));
            return false;
        }
        display.Wait(milliseconds(10));
    }
    return true;
}

int Shown(Display& display, const std::string& title, int x, int y, Rgb colour, char** command)
{
    display.WatchChildrenOf(display.root);
    const auto start = Clock::now();
    const pid_t pid = Start(command);
    // Maps wake the search; a slow look every 10 ms covers a map seen before its frame was
    // watched.
    std::optional<xcb_window_t> window;
    auto lastLook = start;
    while (!window) {
        if (Clock::now() - start > kGiveUp)
            return 1;
        if (display.Wait(milliseconds(10)).mapped || Clock::now() - lastLook >= milliseconds(10)) {
            lastLook = Clock::now();
            window = display.FindShown(title);
        }
    }
    display.WatchDrawingIn(*window);
    if (!WaitForColour(display, *window, x, y, 1, 1, colour, start))
        return 1;
    std::printf("%.1f %d\n", MsSince(start), int(pid));
    return 0;
}

int Painted(Display& display, xcb_window_t window, int x, int y, int width, int height, Rgb colour,
            char** command)
{
    display.WatchDrawingIn(window);
    const auto start = Clock::now();
    int status = 0;
    waitpid(Start(command), &status, 0);
    if (!WaitForColour(display, window, x, y, width, height, colour, start))
        return 1;
    std::printf("%.1f\n", MsSince(start));
    return 0;
}

int Answered(Display& display, xcb_keysym_t keysym, xcb_window_t window, int x, int y, int width, int height,
             Rgb colour)
{
    const xcb_keycode_t key = display.KeycodeOf(keysym);
    if (!key) {
        std::fprintf(stderr, "xwatch: no key gives keysym %x\n", keysym);
        return 1;
    }
    display.WatchDrawingIn(window);
    const auto start = Clock::now();
    display.Press(key);
    if (!WaitForColour(display, window, x, y, width, height, colour, start))
        return 1;
    std::printf("%.1f\n", MsSince(start));
    return 0;
}

int DoubleClicked(Display& display, xcb_window_t target, int targetX, int targetY, xcb_window_t window, int x,
                  int y, int width, int height, Rgb colour)
{
    display.WatchDrawingIn(window);
    display.Click(target, targetX, targetY);
    std::this_thread::sleep_for(milliseconds(30));
    const auto start = Clock::now();
    display.Click(target, targetX, targetY);
    if (!WaitForColour(display, window, x, y, width, height, colour, start))
        return 1;
    std::printf("%.1f\n", MsSince(start));
    return 0;
}

// Drawing that comes within this long of the drawing before it belongs to the same frame (a
// frame may take more than one request; frames of a video come 16 ms apart or more).
constexpr auto kSameFrame = milliseconds(8);

int Frames(Display& display, xcb_window_t window, double seconds)
{
    if (!display.CanWatchDrawing()) {
        std::fprintf(stderr, "xwatch: the display has no Damage extension\n");
        return 1;
    }
    display.WatchDrawingIn(window);
    display.Wait(milliseconds(0));   // what was drawn before the span does not count
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    int frames = 0;
    auto last = Clock::time_point{};
    for (auto now = Clock::now(); now < end; now = Clock::now()) {
        const auto left = std::chrono::duration_cast<milliseconds>(end - now) + milliseconds(1);
        if (display.Wait(left).drawn) {
            if (Clock::now() - last > kSameFrame)
                ++frames;
            last = Clock::now();
        }
    }
    std::printf("%d\n", frames);
    return 0;
}

char** CommandAfterDashes(int argc, char** argv, int from)
{
    for (int i = from; i < argc; ++i)
        if (std::strcmp(argv[i], "--") == 0 && i + 1 < argc)
            return argv + i + 1;
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    Display display;
    if (argc >= 8 && std::strcmp(argv[1], "shown") == 0) {
        if (char** command = CommandAfterDashes(argc, argv, 6))
            return Shown(display, argv[2], std::atoi(argv[3]), std::atoi(argv[4]), ParseColour(argv[5]), command);
    }
    if (argc >= 10 && std::strcmp(argv[1], "painted") == 0) {
        if (char** command = CommandAfterDashes(argc, argv, 8))
            return Painted(display, xcb_window_t(std::strtoul(argv[2], nullptr, 0)), std::atoi(argv[3]),
                           std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]), ParseColour(argv[7]),
                           command);
    }
    if (argc == 9 && std::strcmp(argv[1], "answered") == 0)
        return Answered(display, xcb_keysym_t(std::strtoul(argv[2], nullptr, 16)),
                        xcb_window_t(std::strtoul(argv[3], nullptr, 0)), std::atoi(argv[4]), std::atoi(argv[5]),
                        std::atoi(argv[6]), std::atoi(argv[7]), ParseColour(argv[8]));
    if (argc == 11 && std::strcmp(argv[1], "doubleclicked") == 0)
        return DoubleClicked(display, xcb_window_t(std::strtoul(argv[2], nullptr, 0)), std::atoi(argv[3]),
                             std::atoi(argv[4]), xcb_window_t(std::strtoul(argv[5], nullptr, 0)), std::atoi(argv[6]),
                             std::atoi(argv[7]), std::atoi(argv[8]), std::atoi(argv[9]), ParseColour(argv[10]));
    if (argc == 4 && std::strcmp(argv[1], "frames") == 0)
        return Frames(display, xcb_window_t(std::strtoul(argv[2], nullptr, 0)), std::atof(argv[3]));
    std::fprintf(stderr, "usage: xwatch shown TITLE X Y RRGGBB -- PROGRAM...\n"
                         "       xwatch painted WINDOW X Y W H RRGGBB -- COMMAND...\n"
                         "       xwatch answered KEYSYM WINDOW X Y W H RRGGBB\n"
                         "       xwatch doubleclicked TARGET TX TY WINDOW X Y W H RRGGBB\n"
                         "       xwatch frames WINDOW SECONDS\n");
    return 2;
}
