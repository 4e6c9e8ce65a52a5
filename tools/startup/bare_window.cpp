// The floor the monitor's start-up and memory are measured against: a bare Qt window of the same
// size with six labels and a 2 s timer that sets them, nothing else.
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.setFixedSize(560, 640);
    auto* layout = new QGridLayout(&window);
    QLabel* labels[6];
    for (int i = 0; i < 6; ++i) {
        labels[i] = new QLabel(QStringLiteral("-"), &window);
        layout->addWidget(labels[i], i / 3, i % 3);
    }
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&labels] {
        for (QLabel* label : labels) label->setText(QStringLiteral("-"));
    });
    timer.start(2000);
    window.show();
    return application.exec();
}
