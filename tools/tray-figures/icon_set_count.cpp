// Counts a real quellaris-tray setting its icon, for quellaris-tray-follow-figures: loaded with
// LD_PRELOAD, this stands in for QSystemTrayIcon::setIcon, notes each call on standard error and
// hands it on to Qt's own. The program itself is measured unchanged.
#include <dlfcn.h>

#include <QSystemTrayIcon>
#include <cstdio>
#include <cstring>

void QSystemTrayIcon::setIcon(const QIcon& icon) {
    using SetIcon = void (*)(QSystemTrayIcon*, const QIcon&);
    static const SetIcon qt_set_icon = [] {
        void* symbol = dlsym(RTLD_NEXT, "_ZN15QSystemTrayIcon7setIconERK5QIcon");
        SetIcon function = nullptr;
        std::memcpy(&function, &symbol, sizeof function);
        return function;
    }();
    std::fputs("quellaris-tray-icon-count: icon set\n", stderr);
    std::fflush(stderr);
    if (qt_set_icon) qt_set_icon(this, icon);
}
