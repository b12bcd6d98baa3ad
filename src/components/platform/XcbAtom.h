#pragma once
// The X server's atom of a name, for the few window properties and messages the program
// sets itself.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

// XCB_ATOM_NONE when the server does not answer.
inline xcb_atom_t XcbAtom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}
