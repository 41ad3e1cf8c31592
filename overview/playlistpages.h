#pragma once

#include <QAbstractListModel>
#include <QCache>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QSizeF>
#include <QStringList>

#include <memory>

class PdfService;
class ThumbnailModel;

// The pages the overview offers: those of the open document or, with a playlist open, the pages
// of all its files in playlist order, each file's under a header row with its name. The open
// file's thumbnails come from the window's thumbnail model; the other files are read, while the
// grid is open, by a PDF service of the overview's own, one file after the other, so that the
// audience's engine never works for them.
class PlaylistPages final : public QAbstractListModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlaylistPages)
public:
    enum Role { HeaderRole = Qt::UserRole + 20 };
    // Thumbnails of the files that are not open, in bytes.
    static constexpr qsizetype CacheLimit = 67108864;

    // open must outlive the model.
    explicit PlaylistPages(ThumbnailModel *open, QObject *parent = nullptr);
    ~PlaylistPages() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The playlist's files and the one open; no files for a document opened on its own.
    void setFiles(const QStringList &files, const QString &openFile);
    // Reads the other files' pages while true; false ends the reading and its engine.
    void setReading(bool reading);

    // The playlist file of a row (-1 for the open document outside a playlist) and its page
    // (-1 for a header row).
    int fileOf(int row) const;
    int pageOf(int row) const;
    int rowOf(int file, int page) const;
    // The file of the open document, -1 outside a playlist.
    int openFile() const { return m_openFile; }
    QSizeF firstPageSize() const;

private:
    struct Row {
        int file = -1;
        int page = -1;
    };
    struct File {
        QString path;
        // Unknown until the file was read; a file that cannot be read has none.
        int pages = -1;
        // All its pages were rendered once; one pushed out of the cache since stays without.
        bool read = false;
    };
    void rebuild();
    void readNext();
    void onLoaded(int pages);
    void onRendered(const QString &channel, int page, const QImage &image);
    void onFailed();
    void finishFile();

    QPointer<ThumbnailModel> m_open;
    QList<File> m_files;
    int m_openFile = -1;
    QList<Row> m_rows;
    // Keyed by the file's path and page.
    mutable QCache<QPair<QString, int>, QPixmap> m_thumbnails;
    std::unique_ptr<PdfService> m_reader;
    bool m_reading = false;
    // The file the reader has open and the renders of it still out.
    int m_readingFile = -1;
    int m_outstanding = 0;
};
