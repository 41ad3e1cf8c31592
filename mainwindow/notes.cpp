#include "mainwindow/mainwindow.h"

#include "mainwindow/menus.h"
#include "mainwindow/presenterpage.h"
#include "notes/notesroom.h"
#include "notesdesk/notespanel.h"
#include "pdf/pdfservice.h"
#include "presentation/show.h"
#include "settings/preferences.h"

#include <QSettings>
#include <QStatusBar>

// The speaker notes of the live slide: their room follows the show's page, the panel stands on the
// presenter page where the operator put it, and its menu sits in the View menu.
void MainWindow::buildNotes() {
    m_notesRoom = new NotesRoom(m_service.get(), m_settings, NotesStore(), this);
    m_notesPanel = new NotesPanel(m_notesRoom, m_service.get(), prefs::notesPlacement.read(*m_settings) == 1);
    m_presenter->placeNotes(m_notesPanel, m_notesPanel->underLive());
    m_menus->addToView(m_notesPanel->menu());
    connect(m_notesPanel, &NotesPanel::placementChosen, this, [this](bool underLive) {
        prefs::notesPlacement.write(*m_settings, underLive ? 1 : 0);
        m_presenter->placeNotes(m_notesPanel, underLive);
    });
    connect(m_notesRoom, &NotesRoom::message, this,
            [this](const QString &text) { statusBar()->showMessage(text, 10000); });
    connect(m_show.get(), &Show::stateChanged, m_notesRoom,
            [this] { m_notesRoom->setLivePage(m_show->livePage()); });
}
