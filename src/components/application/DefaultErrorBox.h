#pragma once
// The default error box, and the guard that shows in it whatever a handler lets escape. It sits
// below the components and the application object: the event slots use the guard, and the
// application object only names the box's caption.

#include <string>

class QString;

// Shows the exception in flight in the default error box and returns; an abort is silent.
// Call it only from inside a catch block.
void HandleEventException();

// Shows the message in the default error box, captioned with the application's title.
void ShowDefaultErrorBox(const std::string& message);

// The text of the box: the message, with a full stop appended when it is not empty and its last
// byte sorts after ".".
std::string ErrorBoxText(const std::string& message);

// The application object gives the box its title while it lives; a null caption brings back the
// program's name, which the box shows before there is an application object and after it.
void SetErrorBoxCaption(const QString& caption);
