/*
 * Brings up a private desktop with accessibility on, reads the accessible tree of a program on it
 * and types into that program's window. start() runs the session first, then the bus launcher
 * inside it, and polls until the accessibility bus has an address. The readings and key presses
 * are done by helper programs run with in_session(), so they talk to this desktop and not to the
 * one the tests were started from. A reading comes back as JSON, which node_from_json turns into a
 * tree of AccessibleNode values that the caller owns.
 */
#include "support/atspi/accessible_desktop.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include "support/program_run.h"

namespace {

// Between two attempts of a wait: each attempt is a round trip or a Python start, so this only
// keeps a slow start from being asked every moment.
constexpr unsigned long RETRY_PAUSE_MS = 200;

// A missing key gives an empty text or list and no error, because QJsonValue's conversions fall
// back to defaults. Children are built by recursion, so the result holds the whole subtree by
// value.
AccessibleNode node_from_json(const QJsonObject& object) {
    AccessibleNode node;
    node.role = object.value(QStringLiteral("role")).toString();
    node.name = object.value(QStringLiteral("name")).toString();
    node.description = object.value(QStringLiteral("description")).toString();
    // Left unset when the key is absent, so that an object without a text differs from one whose
    // text is empty.
    if (object.contains(QStringLiteral("text"))) {
        node.text = object.value(QStringLiteral("text")).toString();
    }
    for (const QJsonValue& state : object.value(QStringLiteral("states")).toArray()) {
        node.states << state.toString();
    }
    for (const QJsonValue& label : object.value(QStringLiteral("labelled_by")).toArray()) {
        node.labelled_by << label.toString();
    }
    for (const QJsonValue& child : object.value(QStringLiteral("children")).toArray()) {
        node.children.push_back(node_from_json(child.toObject()));
    }
    return node;
}

// Puts a node in before its children, which gives tree order. The pointers lead into the tree
// itself, so they hold only while it lives and its children vectors stay unchanged.
void collect(const AccessibleNode& node, std::vector<const AccessibleNode*>* into) {
    into->push_back(&node);
    for (const AccessibleNode& child : node.children) collect(child, into);
}

QString describe(const AccessibleNode& node, int depth) {
    QString text = QString(depth * 2, u' ') + node.label();
    if (!node.description.isEmpty()) text += QStringLiteral(" – ") + node.description;
    text += u'\n';
    for (const AccessibleNode& child : node.children) text += describe(child, depth + 1);
    return text;
}

}  // namespace

std::vector<const AccessibleNode*> AccessibleNode::all() const {
    std::vector<const AccessibleNode*> nodes;
    collect(*this, &nodes);
    return nodes;
}

// Both role and name must match exactly, including case. The result points into this tree, and is
// nullptr when nothing matches.
const AccessibleNode* AccessibleNode::find(const QString& wanted_role,
                                           const QString& wanted_name) const {
    for (const AccessibleNode* node : all()) {
        if (node->role == wanted_role && node->name == wanted_name) return node;
    }
    return nullptr;
}

// The two-argument form of arg() fills both places in one pass, so a "%2" that happens to be in
// the role is not replaced by the name.
QString AccessibleNode::label() const { return QStringLiteral("%1 '%2'").arg(role, name); }

AccessibleDesktop::~AccessibleDesktop() {
    // The launcher takes its accessibility bus and registry down with it, before the session's
    // bus and display go.
    launcher_.stop();
}

QString AccessibleDesktop::start(std::chrono::milliseconds timeout) {
    // Runs from before the session starts, so that time counts against the timeout as well. It is
    // checked only after a failed attempt, so a running launcher is asked at least once.
    const QDeadlineTimer deadline(timeout);
    if (!runtime_dir_.isValid()) return QStringLiteral("no temporary folder for XDG_RUNTIME_DIR");
    QString error = session_.start();
    if (!error.isEmpty()) return error;

    // --a11y=1: accessibility is on, as a desktop with a screen reader has it, so toolkits
    // register their windows without being told to by anything else.
    error = launcher_.start(QStringLiteral(QUELLARIS_ATSPI_BUS_LAUNCHER),
                            {QStringLiteral("--launch-immediately"), QStringLiteral("--a11y=1")},
                            environment(runtime_dir_.path()), SpawnedProcess::Capture::Both);
    if (!error.isEmpty()) return error;

    // Ready once the launcher hands out the accessibility bus's address. Asked with dbus-send,
    // so a test may start the desktop before its QApplication.
    const QStringList ask{QStringLiteral("--session"),
                          QStringLiteral("--print-reply"),
                          QStringLiteral("--reply-timeout=5000"),
                          QStringLiteral("--dest=org.a11y.Bus"),
                          QStringLiteral("/org/a11y/bus"),
                          QStringLiteral("org.a11y.Bus.GetAddress")};
    QString last_error;
    bool answered = false;
    while (!answered && launcher_.running()) {
        const ProgramRun reply = run_program(QStringLiteral("dbus-send"), ask, in_session());
        answered = reply.exit_code == 0 && reply.out.contains("unix:");
        if (answered) break;
        last_error = QString::fromLocal8Bit(reply.err).trimmed();
        if (deadline.hasExpired()) break;
        QThread::msleep(RETRY_PAUSE_MS);
    }
    // Comes before the check for a missing answer, so a launcher that has died is reported with
    // its own error output and not as a timeout.
    if (!launcher_.running()) {
        launcher_.wait_for_exit(1000);
        return QStringLiteral("at-spi-bus-launcher ended: ") +
               QString::fromLocal8Bit(launcher_.errors());
    }
    if (!answered) {
        return QStringLiteral("the accessibility bus did not answer in time: ") + last_error;
    }
    return {};
}

// An entry without "=" is a variable to remove, not one to set; in_session() and
// use_in_this_process() both read the list that way. New entries must keep to this form.
QStringList AccessibleDesktop::environment(const QString& home) const {
    return session_.environment() +
           QStringList{QStringLiteral("XDG_RUNTIME_DIR=") + runtime_dir_.path(),
                       QStringLiteral("HOME=") + home,
                       // Found through the session bus, never from an outer desktop.
                       QStringLiteral("AT_SPI_BUS_ADDRESS"), QStringLiteral("WAYLAND_DISPLAY")};
}

QProcessEnvironment AccessibleDesktop::in_session() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The local variable hides the method of the same name, so this-> is needed to call it.
    for (const QString& entry : this->environment(runtime_dir_.path())) {
        // Cut at the first "=", so a value may contain more of them: "A=b=c" sets A to "b=c".
        const qsizetype equals = entry.indexOf(u'=');
        if (equals < 0) {
            environment.remove(entry);
        } else {
            environment.insert(entry.left(equals), entry.mid(equals + 1));
        }
    }
    return environment;
}

void AccessibleDesktop::use_in_this_process(const QString& home) const {
    for (const QString& entry : environment(home)) {
        const qsizetype equals = entry.indexOf(u'=');
        if (equals < 0) {
            qunsetenv(entry.toLocal8Bit().constData());
        } else {
            qputenv(entry.left(equals).toLocal8Bit().constData(),
                    entry.mid(equals + 1).toLocal8Bit());
        }
    }
}

// Each reading is a fresh run of the script. Its exit status is checked first, and its output is
// parsed only when that is 0.
std::optional<AccessibleNode> AccessibleDesktop::read_tree(pid_t pid, QString* error) const {
    const ProgramRun run = run_program(
        QStringLiteral(QUELLARIS_SYSTEM_PYTHON),
        {QStringLiteral(QUELLARIS_ACCESSIBLE_TREE_SCRIPT), QString::number(pid)}, in_session());
    if (run.exit_code != 0) {
        *error = QStringLiteral("accessible_tree.py (status %1): %2")
                     .arg(run.exit_code)
                     .arg(QString::fromLocal8Bit(run.err).trimmed());
        return std::nullopt;
    }
    QJsonParseError parse_error;
    const QJsonDocument document = QJsonDocument::fromJson(run.out, &parse_error);
    // Output that does not parse gives a null document, which is no object either, so this one
    // check covers both cases.
    if (!document.isObject()) {
        *error = QStringLiteral("accessible_tree.py printed no tree: ") + parse_error.errorString();
        return std::nullopt;
    }
    return node_from_json(document.object());
}

std::optional<AccessibleNode> AccessibleDesktop::tree(
    pid_t pid, const std::function<bool(const AccessibleNode&)>& ready,
    std::chrono::milliseconds timeout, QString* error) const {
    const QDeadlineTimer deadline(timeout);
    std::optional<AccessibleNode> last;
    while (true) {
        QString read_error;
        std::optional<AccessibleNode> read = read_tree(pid, &read_error);
        // The deadline is looked at only after this, so there is at least one reading, and a tree
        // that satisfies ready counts even if reading it ran past the deadline.
        if (read && ready(*read)) return read;
        // Keeps the newest tree that could be read, so a later failed reading does not lose it for
        // the message.
        if (read) last = std::move(read);
        if (deadline.hasExpired()) {
            *error = last ? QStringLiteral("not there in time; the last tree read:\n") +
                                describe(*last, 0)
                          : read_error;
            return std::nullopt;
        }
        QThread::msleep(RETRY_PAUSE_MS);
    }
}

QString AccessibleDesktop::press_keys(pid_t pid, const QStringList& keys) const {
    const QString xdotool = QStringLiteral("xdotool");
    const ProgramRun search =
        run_program(xdotool,
                    {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                     QStringLiteral("--pid"), QString::number(pid)},
                    in_session());
    // xdotool prints one window id per line, and the first is taken. With no output value(0) is
    // empty, which the next check reports.
    const QByteArray window = search.out.split('\n').value(0).trimmed();
    if (search.exit_code != 0 || window.isEmpty()) {
        return QStringLiteral("no visible window of process %1: %2")
            .arg(pid)
            .arg(QString::fromLocal8Bit(search.err).trimmed());
    }
    // No window manager gives it the focus: xdotool does, and waits until the server has.
    const ProgramRun focus = run_program(
        xdotool,
        {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::fromLatin1(window)},
        in_session());
    if (focus.exit_code != 0) {
        return QStringLiteral("xdotool windowfocus: ") +
               QString::fromLocal8Bit(focus.err).trimmed();
    }
    // Without a window argument xdotool sends keys to whatever has the focus, so this depends on
    // the step before. The delay leaves 100 ms between keys.
    const ProgramRun typed = run_program(
        xdotool,
        QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100")} + keys,
        in_session());
    if (typed.exit_code != 0) {
        return QStringLiteral("xdotool key: ") + QString::fromLocal8Bit(typed.err).trimmed();
    }
    return {};
}
