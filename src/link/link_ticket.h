#pragma once

#include <QString>
#include <cstdint>
#include <functional>

class PCMonitorApp;

// One press of a connect button: the attempt it starts and the link that attempt may become.
// The next press takes a new ticket, and from then on whatever comes for this one (a status, a
// line, a loss, a connect that completes late) changes nothing. Each check is made under app_lock
// together with the change it guards, so no press can come in between.
class LinkTicket {
public:
    LinkTicket(PCMonitorApp& app, std::uint64_t id) : app_(&app), id_(id) {}

    std::uint64_t id() const { return id_; }

    // app_lock held: no later press has come and the application is not being torn down.
    bool is_current_locked() const;
    // app_lock held: current, and its link is up.
    bool is_live_locked() const;
    bool is_current() const;

    // Runs `change` under app_lock while the ticket is current (live); true if it ran.
    bool run_if_current(const std::function<void()>& change) const;
    bool run_if_live(const std::function<void()>& change) const;

    // Posts a status look only while the ticket is current (live).
    void report(const QString& state, const QString& text) const;
    void report_if_live(const QString& state, const QString& text) const;

private:
    PCMonitorApp* app_;
    std::uint64_t id_;
};
