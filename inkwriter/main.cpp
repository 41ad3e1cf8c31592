// The ink writer: copies one PDF with the session's ink added as annotations, for the program,
// which started it with every file it needs already open (see inkrequest.h). It confines itself
// before it reads a byte, so that a PDF that takes over its parser finds a process that can open,
// make or start nothing, and can only spoil the copy that the program then does not publish.
#include "inkwriter/inkpdf.h"
#include "inkwriter/inkrequest.h"
#include "pdf/enginesandbox.h"

#include <QByteArray>

#include <cstdio>
#include <string>

#include <unistd.h>

namespace {

// Without the exit handlers: nothing of this process needs tidying, and a leak check at exit
// would want to start a thread.
[[noreturn]] void finish(inkrequest::Status status, const std::string &message = {}) {
    if (!message.empty()) {
        const std::string line = message + '\n';
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
    }
    ::_exit(status);
}

// The whole request, or nothing when it is larger than a request can be.
bool readRequest(QByteArray *bytes) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(inkrequest::RequestFd, buffer, sizeof buffer);
        if (n == 0)
            return true;
        if (n < 0 || bytes->size() + n > inkrequest::MaxRequestBytes)
            return false;
        bytes->append(buffer, n);
    }
}

} // namespace

int main() {
    enginesandbox::tieToParent(inkrequest::AddressSpaceBytes);
    if (!enginesandbox::confine(enginesandbox::Leave::Nothing))
        finish(inkrequest::Unconfined, "the ink writer cannot confine itself");
    QByteArray bytes;
    const std::optional<inkrequest::Request> request =
        readRequest(&bytes) ? inkrequest::decode(bytes) : std::nullopt;
    if (!request)
        finish(inkrequest::BadRequest, "the ink writer was given no valid request");
    std::FILE *source = ::fdopen(inkrequest::SourceFd, "rb");
    std::FILE *output = ::fdopen(inkrequest::OutputFd, "wb");
    if (!source || !output)
        finish(inkrequest::BadRequest, "the ink writer was given no files");
    const std::string error = inkpdf::write(source, request->name.toStdString(), output, request->pages);
    if (!error.empty())
        finish(inkrequest::Failed, error);
    finish(inkrequest::Written);
}
