// The BLE link: scan, connect, subscribe, and the notices of a link. Everything but the button
// command runs on the BLE thread, one step at a time; the UI thread only submits work.
#include "link/ble_link.h"

#include <QLowEnergyCharacteristic>
#include <QPointer>

#include "app/ble_loop.h"
#include "app/pc_monitor_app.h"
#include "link/ble_client.h"
#include "link/ble_scanner.h"
#include "link/device_line.h"

namespace {

// Shows a status only while `attempt` is still the current attempt or link. The look is posted
// under the lock, so no press can come between the check and the post.
void report_if_current(PCMonitorApp& app, std::uint64_t attempt, const QString& state,
                       const QString& text) {
    std::lock_guard guard(app.app_lock);
    if (app.link_id == attempt) app._update_status_network_bar(state, text);
}

bool is_current(PCMonitorApp& app, std::uint64_t attempt) {
    std::lock_guard guard(app.app_lock);
    return app.link_id == attempt;
}

}  // namespace

void PCMonitorApp::_trigger_ble_connection_thread() {
    _disconnect_current_session();
    std::uint64_t attempt = 0;
    {
        std::lock_guard guard(app_lock);
        attempt = link_id;  // taken by the disconnect above for this press
    }
    _update_status_network_bar(QStringLiteral("SCANNING"),
                               QStringLiteral("Scanning BLE Channels for 'Quellaris'..."));
    async_loop->submit([this, attempt] { _connect_ble_async(attempt); });
}

void PCMonitorApp::_submit_ble_disconnect(std::shared_ptr<BleClient> client) {
    if (!client) return;
    async_loop->submit([client = std::move(client)] { client->disconnect_device(); });
}

void PCMonitorApp::_connect_ble_async(std::uint64_t attempt) {
    if (!is_current(*this, attempt)) return;
    // Scans of earlier attempts are superseded by this one: they end without a word.
    for (BleScanner* older : async_loop->findChildren<BleScanner*>(Qt::FindDirectChildrenOnly)) {
        older->cancel();
        older->deleteLater();
    }

    auto* scanner =
        new BleScanner(QString::fromLatin1(BLE_DEVICE_NAME), BLE_SCAN_LIMIT, async_loop);
    scanner->start([this, attempt, scanner](const BleScanner::Result& found) {
        scanner->deleteLater();
        if (!found.device) {
            report_if_current(*this, attempt, QStringLiteral("FAILED"),
                              found.error.isEmpty()
                                  ? QStringLiteral("BLE Connection Timeout.")
                                  : QStringLiteral("BLE Refused: ") + found.error);
            return;
        }

        std::shared_ptr<BleClient> client = BleClient::make(*found.device, attempt, async_loop);
        client->set_disconnect_handler([this, raw = client.get()] { _on_ble_disconnected(raw); });
        {
            std::lock_guard guard(app_lock);
            if (link_id != attempt) return;  // superseded: the unconnected client is dropped
            ble_client = client;  // replaces (and so drops) a client that a fault left behind
        }

        client->connect_device(BLE_CONNECT_LIMIT, [this, attempt, client](const QString& error) {
            if (!error.isEmpty()) {
                report_if_current(*this, attempt, QStringLiteral("FAILED"),
                                  QStringLiteral("BLE Refused: ") + error);
                return;
            }
            bool current = false;
            {
                std::lock_guard guard(app_lock);
                current = link_id == attempt;
                if (current) {
                    is_connected = true;
                    connection_type = QStringLiteral("BLE");
                    _update_status_network_bar(QStringLiteral("CONNECTED"),
                                               QStringLiteral("Connected via BLE to Quellaris"));
                }
            }
            if (!current) {
                // A later press took over while this attempt was connecting.
                client->disconnect_device();
                return;
            }
            client->subscribe(
                QBluetoothUuid(QString::fromLatin1(CHARACTERISTIC_UUID)),
                [this, attempt](const QLowEnergyCharacteristic& characteristic,
                                const QByteArray& data) {
                    _on_ble_notification_received(characteristic, data, attempt);
                },
                [this, attempt](const QString& error) {
                    if (error.isEmpty()) return;
                    // The link fields keep saying "BLE" until the next press ends this link;
                    // a link already lost has told the user so.
                    std::lock_guard guard(app_lock);
                    if (link_id == attempt && is_connected) {
                        _update_status_network_bar(QStringLiteral("FAILED"),
                                                   QStringLiteral("BLE Refused: ") + error);
                    }
                });
        });
    });
}

void PCMonitorApp::_on_ble_notification_received(const QLowEnergyCharacteristic&,
                                                 const QByteArray& data, std::uint64_t from_link) {
    // Each payload is one whole line; nothing is carried over to the next notification.
    _parse_incoming_packet(decode_device_bytes(data), from_link);
}

void PCMonitorApp::_on_ble_disconnected(BleClient* client) {
    bool current = false;
    {
        std::lock_guard guard(app_lock);
        current = client && ble_client.get() == client && link_id == client->link() &&
                  is_connected && connection_type == QLatin1String("BLE");
    }
    // The fault handler checks the link again under the lock, so a press that comes in between
    // still wins.
    if (current) _handle_disconnection_fault(client->link());
}

void PCMonitorApp::_release_ble_objects() {
    std::shared_ptr<BleClient> client;
    {
        std::lock_guard guard(app_lock);
        client = std::move(ble_client);
    }
    client.reset();
    // Scanners and clients are children of the loop; deleting them here keeps Qt Bluetooth's
    // objects on the thread they belong to. Each deletion shrinks the loop's list of children,
    // so the list is copied first, and a child already gone is skipped.
    QList<QPointer<QObject>> owned;
    for (QObject* child : async_loop->children()) owned.append(child);
    for (const QPointer<QObject>& child : owned) delete child.data();
}
