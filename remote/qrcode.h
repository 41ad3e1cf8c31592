#pragma once

#include <QImage>
#include <QString>

// A QR code of text as a black-on-white image, moduleSize pixels per module with the four-module
// quiet zone readers need around it; a null image when the text does not fit a QR code.
QImage qrCodeImage(const QString &text, int moduleSize);
