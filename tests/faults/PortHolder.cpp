// Another program holding a serial port: opens the device named by its argument as the tool would,
// prints "held" and keeps it until its standard input ends.
#include <QSerialPort>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    QSerialPort port(QString::fromLocal8Bit(argv[1]));
    if (!port.open(QIODevice::ReadWrite)) return 1;
    std::puts("held");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}
