#include "link/link_ticket.h"

#include "app/pc_monitor_app.h"

bool LinkTicket::is_current_locked() const { return !app_->tearing_down && app_->link_id == id_; }

bool LinkTicket::is_live_locked() const { return is_current_locked() && app_->is_connected; }

bool LinkTicket::is_current() const {
    std::lock_guard guard(app_->app_lock);
    return is_current_locked();
}

bool LinkTicket::run_if_current(const std::function<void()>& change) const {
    std::lock_guard guard(app_->app_lock);
    if (!is_current_locked()) return false;
    change();
    return true;
}

bool LinkTicket::run_if_live(const std::function<void()>& change) const {
    std::lock_guard guard(app_->app_lock);
    if (!is_live_locked()) return false;
    change();
    return true;
}

void LinkTicket::report(const QString& state, const QString& text) const {
    run_if_current([&] { app_->_update_status_network_bar(state, text); });
}

void LinkTicket::report_if_live(const QString& state, const QString& text) const {
    run_if_live([&] { app_->_update_status_network_bar(state, text); });
}
