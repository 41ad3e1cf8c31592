// The PDF engine process: opens, renders and searches the documents of one PDF service, which
// started it with its socket as descriptor 3.
#include "pdf/enginehost.h"

#include <QCoreApplication>

#include <csignal>

#include <sys/prctl.h>

int main(int argc, char **argv) {
    // Gone with the program, even when it is killed before it can close the socket.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    QCoreApplication app(argc, argv);
    EngineHost host(3);
    host.forwardMessages();
    host.start();
    return QCoreApplication::exec();
}
