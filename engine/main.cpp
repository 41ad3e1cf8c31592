// The PDF engine process: opens, renders and searches the documents of one PDF service, which
// started it with its socket as descriptor 3.
#include "pdf/enginehost.h"
#include "pdf/enginelimits.h"
#include "pdf/enginesandbox.h"

#include <QCoreApplication>

#include <cstring>

#include <sys/resource.h>

int main(int argc, char **argv) {
    // An engine that fails an allocation ends, which the service notices.
    enginesandbox::tieToParent(enginelimits::AddressSpaceBytes);
    // The engine for thumbnails and search yields to the one for the audience's pages.
    const bool background = argc > 1 && std::strcmp(argv[1], enginelimits::BackgroundArgument) == 0;
    if (background)
        ::setpriority(PRIO_PROCESS, 0, enginelimits::BackgroundNice);
    QCoreApplication app(argc, argv);
    // No page of the background engine is waited for, and its spares would only hold memory.
    EngineHost host(3, !background);
    host.forwardMessages();
    // Before the first byte of a document is read.
    if (!enginesandbox::confine())
        qCritical("PDF engine cannot confine itself");
    host.start();
    return QCoreApplication::exec();
}
