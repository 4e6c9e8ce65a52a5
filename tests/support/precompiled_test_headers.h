// What nearly every test program and test library includes, compiled once per build and reused
// by all of them (cmake/QuellarisPrecompiledHeaders.cmake). Single classes, not Qt's module
// headers (QtTest, QtCore): GCC redoes a header's pending template work in every file that uses
// it, which for the modules was 2.1 s per file against 1.1 s for these.
#pragma once

#include <QApplication>
#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QWidget>
#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>
