#pragma once

// Makes the toolkit's own artwork answer QIcon::fromTheme for the names the
// desktop's icon theme may lack ("notify_success", "icon_warning",
// "lumetra-scanner", ...). The desktop's theme stays first; the toolkit's
// theme is its fallback, and becomes the theme when the session names none.
class LIconTheme
{
public:
    // Runs once, on its own, when the application object is created.
    static void install();
    // The name of the toolkit's fallback theme.
    static const char* themeName();

private:
    LIconTheme() = delete;
};
