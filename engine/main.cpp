// The PDF engine process: opens, renders and searches the documents of one PDF service, which
// started it with its socket as descriptor 3.
#include "pdf/enginehost.h"
#include "pdf/enginelimits.h"
#include "pdf/enginesandbox.h"
#include "pdf/pdfworker.h"

#include <QCoreApplication>

#include <csignal>
#include <cstring>

#include <sys/prctl.h>
#include <sys/resource.h>

// The address sanitizer reserves terabytes of address space up front; its builds run without the
// memory limit.
#if defined(__SANITIZE_ADDRESS__)
#define KORLAMI_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORLAMI_ADDRESS_SANITIZER 1
#endif
#endif

int main(int argc, char **argv) {
    // Gone with the program, even when it is killed before it can close the socket.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#ifndef KORLAMI_ADDRESS_SANITIZER
    // A page that inflates without end makes the engine fail an allocation and end, which the
    // service notices, instead of taking the machine's memory.
    const rlimit memory{enginelimits::AddressSpaceBytes, enginelimits::AddressSpaceBytes};
    ::setrlimit(RLIMIT_AS, &memory);
#endif
    // The engine for thumbnails and search yields to the one for the audience's pages.
    if (argc > 1 && std::strcmp(argv[1], enginelimits::BackgroundArgument) == 0)
        ::setpriority(PRIO_PROCESS, 0, enginelimits::BackgroundNice);
    QCoreApplication app(argc, argv);
    EngineHost host(3);
    host.forwardMessages();
    // Before the first byte of a document is read.
    if (!enginesandbox::confine())
        qCritical("PDF engine cannot confine itself");
    host.start();
    // While the program builds its window: the reader thread already takes the first work in.
    PdfWorker::warmUp();
    return QCoreApplication::exec();
}
