#pragma once

#include "pdf/renderchannels.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>

#include <functional>

// The control window's side of the render channel table: which consumer takes the images of each
// channel it asks for. A failed render reaches the consumer as a null image, so it never keeps
// showing a page it did not get.
class RenderRoutes {
public:
    using Consumer = std::function<void(int page, const QImage &image)>;

    void add(const RenderChannel &channel, Consumer consumer) {
        m_exact.insert(channel.name, std::move(consumer));
    }
    void add(const PagedRenderChannel &family, Consumer consumer) {
        m_paged.append({family, std::move(consumer)});
    }

    // Hands the image to the channel's consumer; false when no consumer of the window asked for it.
    bool deliver(const QString &channel, int page, const QImage &image) const {
        const auto exact = m_exact.constFind(channel);
        if (exact != m_exact.constEnd()) {
            (*exact)(page, image);
            return true;
        }
        for (const auto &[family, consumer] : m_paged) {
            if (family.pageOf(channel) >= 0) {
                consumer(page, image);
                return true;
            }
        }
        return false;
    }

private:
    QHash<QString, Consumer> m_exact;
    QList<std::pair<PagedRenderChannel, Consumer>> m_paged;
};
