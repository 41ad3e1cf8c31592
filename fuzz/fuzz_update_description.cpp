// Feeds arbitrary bytes to the update description parser with the compiled-in key, exactly as a
// download would.
#include "fuzzsupport.h"

#include "update/updateinfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray document =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    UpdateDescription description;
    description.version = QStringLiteral("unchanged");
    QString error;
    if (parseUpdateDescription(document, &description, &error))
        fuzz::fail("a description without the publisher's signature was accepted");
    if (error.isEmpty() || description.version != QStringLiteral("unchanged") || !description.file.isEmpty())
        fuzz::fail("a rejected description changed the result or gave no reason", error);
    return 0;
}
