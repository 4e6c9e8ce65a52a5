#pragma once

#include <sys/types.h>

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "support/desktop/desktop_session.h"
#include "support/spawned_process.h"

// One accessible object as a screen reader reads it over AT-SPI.
struct AccessibleNode {
    QString role;  // AT-SPI's role name: "push button", "label", "table", …
    QString name;
    QString description;
    std::optional<QString> text;  // what its text interface holds, where it has one
    QStringList states;           // "focusable", "showing", "checked", …
    QStringList labelled_by;      // the names of the labels that name it (a buddy's, say)
    std::vector<AccessibleNode> children;

    bool has_state(const QString& state) const { return states.contains(state); }
    // This object and every one below it, in tree order.
    std::vector<const AccessibleNode*> all() const;
    // The first object (in tree order) with this role and name.
    const AccessibleNode* find(const QString& role, const QString& name) const;
    // "push button 'RECORD'", for messages.
    QString label() const;
};

// A desktop a screen reader can read, of its own for one test program: a desktop session (a
// private Xvfb server and session bus) and on it the AT-SPI bus launcher of at-spi2-core with
// accessibility switched on, as a desktop with a screen reader has them. Programs started with
// environment() register their windows with its registry; tree() reads them back through pyatspi,
// as Orca would; press_keys() types into them.
class AccessibleDesktop {
public:
    AccessibleDesktop() = default;
    AccessibleDesktop(const AccessibleDesktop&) = delete;
    AccessibleDesktop& operator=(const AccessibleDesktop&) = delete;
    ~AccessibleDesktop();

    // Starts everything and waits until the accessibility bus answers. Returns an empty text on
    // success, otherwise what went wrong.
    QString start(std::chrono::milliseconds timeout);

    // "NAME=value" entries for a program on this desktop, with `home` as its home folder.
    QStringList environment(const QString& home) const;
    // Puts this process on the desktop, as environment() would a child; for a test whose own
    // windows are read, before its QApplication is made.
    void use_in_this_process(const QString& home) const;

    // The accessible tree of the program with this process id, once it holds what `ready` asks
    // for; asked again and again until then, up to `timeout`. On failure nullopt, with the reason
    // (and the last tree read, if any) in `error`.
    std::optional<AccessibleNode> tree(pid_t pid,
                                       const std::function<bool(const AccessibleNode&)>& ready,
                                       std::chrono::milliseconds timeout, QString* error) const;

    // Types `keys` (xdotool's names: "alt+s", "Down", "Return") into the visible window of the
    // program with this process id, as a user at its keyboard would: the window gets the input
    // focus first. Returns an empty text on success, otherwise what went wrong.
    QString press_keys(pid_t pid, const QStringList& keys) const;

private:
    // This process's environment with the desktop's, for the programs the desktop runs itself.
    QProcessEnvironment in_session() const;
    // One reading; nullopt with `error` set when the program is not registered or unreadable.
    std::optional<AccessibleNode> read_tree(pid_t pid, QString* error) const;

    QTemporaryDir runtime_dir_;  // XDG_RUNTIME_DIR: the accessibility bus's socket goes there
    DesktopSession session_;
    SpawnedProcess launcher_;
};
