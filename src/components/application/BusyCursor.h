#pragma once
// The busy cursor over the whole program while a long piece of work runs on the window thread,
// kept until the widget that shows the result has painted it.

class QWidget;

class TBusyCursor {
public:
    // Shows the busy cursor at once.
    explicit TBusyCursor(QWidget* shows);
    // The cursor goes back after the widget's next paint, or at once when it is not on screen.
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;

private:
    QWidget* shows;
};
