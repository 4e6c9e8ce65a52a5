#pragma once

class PCMonitorApp;

// Waits until the application's BLE thread has handled every D-Bus message that the simulated
// BlueZ sent before this call (notifications, disconnects). The BLE thread makes one call to
// org.bluez: its reply comes after those messages, whose events are therefore already queued
// on the BLE thread ahead of a marker posted next. False if the marker did not come in time.
bool drain_ble_thread(PCMonitorApp& app, int timeout_ms = 10000);
