#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QLabel;
class QWidget;

// Small labels beside the control window's buttons that show, while Alt is held, the key that
// triggers each button's action. They go away when Alt is released and whenever a window of the
// application loses activation, so a hint can never stay behind after the key is let go elsewhere.
class KeyHints final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KeyHints)
public:
    enum class Placement { Above, Right, InsideTopLeft, InsideTopRight };

    // The labels are children of host; watches the whole application's events without consuming any.
    explicit KeyHints(QWidget *host);
    ~KeyHints() override;

    // A hint for target whose text is asked for each time the hints show; an empty text shows none.
    void addKeyHint(QWidget *target, std::function<QString()> text, Placement placement);
    void showKeyHints(bool show);
    bool visible() const { return m_visible; }
    // The labels of the hints whose targets still exist, in registration order.
    QList<QLabel *> labels() const;

Q_SIGNALS:
    // A window of the application or the application itself lost activation.
    void deactivated();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Hint {
        QPointer<QWidget> target;
        QPointer<QLabel> label;
        std::function<QString()> text;
        Placement placement;
    };
    void place(const Hint &hint);

    QPointer<QWidget> m_host;
    QList<Hint> m_hints;
    bool m_visible = false;
};
