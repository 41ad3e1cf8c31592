/*
 * Lists pages as flat rows, with a header (page -1) before the pages of each playlist file. Rows
 * of the open document are answered by its own thumbnail model; the other files are read one after
 * another by a separate PdfService. For each of them readNext() loads, onLoaded() adds rows and
 * asks for thumbnails, onRendered() stores them, and finishFile() queues the next. m_readingFile
 * is the file in progress, -1 for none, and m_outstanding counts its renders still to come.
 */
#include "overview/playlistpages.h"

#include "pdf/pdfservice.h"
#include "pdf/renderchannels.h"
#include "reader/thumbnailmodel.h"

#include <QFileInfo>
#include <QImage>

PlaylistPages::PlaylistPages(ThumbnailModel *open, QObject *parent)
    : QAbstractListModel(parent)
    , m_open(open) {
    // The cost is counted in bytes of image. Once the limit is passed the cache drops thumbnails,
    // and data() then returns nothing for them.
    m_thumbnails.setMaxCost(CacheLimit);
    // The open document changed or was read again: its rows are those of the new one.
    connect(open, &QAbstractItemModel::modelReset, this, &PlaylistPages::rebuild);
    // The open model counts pages, this one rows with headers between. If the open file follows
    // one of 5 pages, its page 0 is row 7: two headers and five pages come before it.
    connect(open, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
                const int first = rowOf(m_openFile, from.row());
                const int last = rowOf(m_openFile, to.row());
                if (first >= 0 && last >= 0)
                    Q_EMIT dataChanged(index(first), index(last), roles);
            });
    rebuild();
}

PlaylistPages::~PlaylistPages() = default;

int PlaylistPages::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PlaylistPages::fileOf(int row) const {
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).file : -1;
}

// Both a header and a row out of range give -1, so callers need a single test.
int PlaylistPages::pageOf(int row) const {
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).page : -1;
}

int PlaylistPages::rowOf(int file, int page) const {
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row).file == file && m_rows.at(row).page == page)
            return row;
    }
    return -1;
}

QSizeF PlaylistPages::firstPageSize() const {
    return m_open ? m_open->firstPageSize() : QSizeF();
}

// A header stays enabled but cannot be selected.
Qt::ItemFlags PlaylistPages::flags(const QModelIndex &index) const {
    if (pageOf(index.row()) < 0)
        return Qt::ItemIsEnabled;
    return QAbstractListModel::flags(index);
}

QVariant PlaylistPages::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row row = m_rows.at(index.row());
    if (row.page < 0) {
        if (role == HeaderRole)
            return true;
        if (role == Qt::DisplayRole)
            return QFileInfo(m_files.at(row.file).path).fileName();
        return {};
    }
    if (role == HeaderRole)
        return false;
    // Outside a playlist both sides are -1, so those rows go to the open model as well.
    if (row.file == m_openFile) {
        if (!m_open)
            return {};
        const QVariant value = m_open->data(m_open->index(row.page), role);
        return role == ThumbnailModel::PageRole ? QVariant(row.page) : value;
    }
    switch (role) {
    case Qt::DisplayRole:
        return QString::number(row.page + 1);
    case ThumbnailModel::PageRole:
        return row.page;
    case ThumbnailModel::LiveRole:
        return false;
    case Qt::DecorationRole:
        // Keyed by path, not by the file's place in the list, so thumbnails outlive a changed
        // playlist.
        if (const QPixmap *pixmap = m_thumbnails.object({m_files.at(row.file).path, row.page}))
            return *pixmap;
        return {};
    default:
        return {};
    }
}

void PlaylistPages::setFiles(const QStringList &files, const QString &openFile) {
    QStringList known;
    for (const File &file : std::as_const(m_files))
        known.append(file.path);
    // -1 when the open file is not in the playlist; rebuild() then lists the open document alone.
    const int open = int(files.indexOf(openFile));
    // Opening the grid again with the same files keeps the rows and what has been read.
    if (known == files && open == m_openFile)
        return;
    const QList<File> before = m_files;
    m_files.clear();
    for (const QString &path : files) {
        File file{path};
        // A file that was in the list before keeps its page count and its read mark.
        for (const File &old : before) {
            if (old.path == path)
                file = old;
        }
        m_files.append(file);
    }
    m_openFile = open;
    // m_readingFile is an index into the old list, so the reading is abandoned. The file is not
    // marked as read, and readNext() will come to it again.
    if (m_readingFile >= 0) {
        m_readingFile = -1;
        m_outstanding = 0;
        m_reader.reset();
    }
    rebuild();
    if (m_reading)
        readNext();
}

void PlaylistPages::rebuild() {
    beginResetModel();
    m_rows.clear();
    if (m_files.isEmpty() || m_openFile < 0) {
        const int pages = m_open ? m_open->rowCount() : 0;
        for (int page = 0; page < pages; ++page)
            m_rows.append({-1, page});
    } else {
        for (int file = 0; file < m_files.size(); ++file) {
            // A file not read yet has a negative page count and shows its header alone until
            // onLoaded() inserts its pages.
            m_rows.append({file, -1});
            const int pages =
                file == m_openFile ? (m_open ? m_open->rowCount() : 0) : std::max(m_files.at(file).pages, 0);
            for (int page = 0; page < pages; ++page)
                m_rows.append({file, page});
        }
    }
    endResetModel();
}

void PlaylistPages::setReading(bool reading) {
    m_reading = reading;
    if (reading) {
        readNext();
        return;
    }
    // Dropping the reader in the middle of a file loses little: the next reading asks only for the
    // thumbnails that are not in the cache.
    m_reader.reset();
    m_readingFile = -1;
    m_outstanding = 0;
}

// One file at a time: the next one that is not the open document and still lacks its pages or
// some of their thumbnails.
void PlaylistPages::readNext() {
    // Also stops a call that finishFile() queued just before the reading was switched off.
    if (!m_reading || m_readingFile >= 0 || !m_open)
        return;
    for (int file = 0; file < m_files.size(); ++file) {
        const File &entry = m_files.at(file);
        if (file == m_openFile || entry.read)
            continue;
        if (!m_reader) {
            m_reader = std::make_unique<PdfService>();
            connect(m_reader.get(), &PdfService::loaded, this, &PlaylistPages::onLoaded);
            connect(m_reader.get(), &PdfService::failed, this, &PlaylistPages::onFailed);
            connect(m_reader.get(), &PdfService::rendered, this, &PlaylistPages::onRendered);
            // A failed render must be counted too, or its file would never finish and the ones
            // after it would wait forever.
            connect(m_reader.get(), &PdfService::renderFailed, this,
                    [this](const QString &channel) { onRendered(channel, -1, {}); });
        }
        m_readingFile = file;
        m_reader->load(entry.path);
        return;
    }
    // Everything is read: the engine is not kept for nothing.
    m_reader.reset();
}

void PlaylistPages::onLoaded(int pages) {
    if (m_readingFile < 0)
        return;
    File &file = m_files[m_readingFile];
    // Pages are inserted once only; a file taken up again after an interruption already has its
    // rows.
    if (file.pages < 0 && pages > 0) {
        // Inserted, not reset: the grid keeps its selection.
        const int header = rowOf(m_readingFile, -1);
        // Both ends are included: with the header at row 6 and 3 pages, rows 7 to 9 are new.
        beginInsertRows({}, header + 1, header + pages);
        for (int page = 0; page < pages; ++page)
            m_rows.insert(header + 1 + page, {m_readingFile, page});
        file.pages = pages;
        endInsertRows();
    }
    const QSize size = m_open->thumbnailSize();
    m_outstanding = 0;
    for (int page = 0; page < pages; ++page) {
        if (m_thumbnails.contains({file.path, page}))
            continue;
        ++m_outstanding;
        m_reader->render(channels::overview.forPage(page), page, size, 0, channels::overview.priority);
    }
    // With every thumbnail in the cache no render will report back, so the file is finished here.
    if (m_outstanding == 0)
        finishFile();
}

void PlaylistPages::onRendered(const QString &channel, int page, const QImage &image) {
    // The page is taken from the channel, since a failed render arrives with page -1.
    const int rendered = channels::overview.pageOf(channel);
    if (m_readingFile < 0 || rendered < 0)
        return;
    if (page >= 0 && !image.isNull()) {
        const QString path = m_files.at(m_readingFile).path;
        // The cache owns the pixmap from here on.
        m_thumbnails.insert({path, rendered}, new QPixmap(QPixmap::fromImage(image)), image.sizeInBytes());
        const int row = rowOf(m_readingFile, rendered);
        if (row >= 0)
            Q_EMIT dataChanged(index(row), index(row), {Qt::DecorationRole});
    }
    if (--m_outstanding <= 0)
        finishFile();
}

// A file that cannot be read keeps its header and offers no pages.
void PlaylistPages::onFailed() {
    if (m_readingFile < 0)
        return;
    // Turns "not counted yet" into no pages, and leaves a count known from an earlier reading
    // alone.
    m_files[m_readingFile].pages = std::max(m_files.at(m_readingFile).pages, 0);
    finishFile();
}

void PlaylistPages::finishFile() {
    m_files[m_readingFile].read = true;
    m_readingFile = -1;
    m_outstanding = 0;
    if (m_reader)
        m_reader->close();
    // Queued because this runs inside a signal of the reader, and readNext() may destroy the
    // reader when no file is left.
    QMetaObject::invokeMethod(this, &PlaylistPages::readNext, Qt::QueuedConnection);
}
