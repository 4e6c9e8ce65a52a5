// What nearly every test program and test library includes, compiled once per build and reused
// by all of them (cmake/QuellarisPrecompiledHeaders.cmake).
#pragma once

#include <QApplication>
#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QWidget>
#include <QtTest/QtTest>
#include <QtCore/QtCore>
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
