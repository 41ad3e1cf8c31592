<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>Application</name>
    <message>
        <source>Korlami PDF reader and presentation system</source>
        <translation>Korlami PDF-Leser und Präsentationssystem</translation>
    </message>
    <message>
        <source>PDF document to open.</source>
        <translation>Zu öffnendes PDF-Dokument.</translation>
    </message>
    <message>
        <source>Open PDF, render the first live frame and exit (diagnostic check).</source>
        <translation>PDF öffnen, das erste Live-Bild erzeugen und beenden (Diagnoseprüfung).</translation>
    </message>
</context>
<context>
    <name>BudgetsDialog</name>
    <message>
        <source>Not a time: write 1:30 or 90 (seconds)</source>
        <translation>Keine Zeit: schreiben Sie 1:30 oder 90 (Sekunden)</translation>
    </message>
    <message>
        <source>Talk budgets</source>
        <translation>Zeitplan des Vortrags</translation>
    </message>
    <message>
        <source>Sections</source>
        <translation>Abschnitte</translation>
    </message>
    <message>
        <source>Section</source>
        <translation>Abschnitt</translation>
    </message>
    <message>
        <source>Pages</source>
        <translation>Seiten</translation>
    </message>
    <message>
        <source>Rehearsed</source>
        <translation>Geprobt</translation>
    </message>
    <message>
        <source>Budget</source>
        <translation>Vorgabe</translation>
    </message>
    <message>
        <source>Whole talk</source>
        <translation>Ganzer Vortrag</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>Seite</translation>
    </message>
    <message>
        <source>End the talk at</source>
        <translation>Vortrag endet um</translation>
    </message>
    <message>
        <source>The countdown then takes the time from the real start of the talk to this time, and the budgets stretch or shrink to it.</source>
        <translation>Der Countdown nimmt dann die Zeit vom tatsächlichen Beginn des Vortrags bis zu dieser Uhrzeit, und die Vorgaben werden darauf gestreckt oder gestaucht.</translation>
    </message>
    <message>
        <source>Use rehearsal</source>
        <translation>Probe übernehmen</translation>
    </message>
</context>
<context>
    <name>CountdownDialog</name>
    <message>
        <source>Countdown for file</source>
        <translation>Countdown für die Datei</translation>
    </message>
    <message>
        <source> min</source>
        <translation> min</translation>
    </message>
    <message>
        <source>Start the countdown at once</source>
        <translation>Countdown sofort starten</translation>
    </message>
    <message>
        <source>Only set the time, I start it manually</source>
        <translation>Nur die Zeit setzen, ich starte ihn selbst</translation>
    </message>
    <message>
        <source>Start it when I go to the second slide</source>
        <translation>Starten, wenn ich zur zweiten Folie gehe</translation>
    </message>
    <message>
        <source>&quot;Do not use&quot; removes the countdown: the running timer is then not changed when this file begins.</source>
        <translation>„Nicht verwenden“ entfernt den Countdown: Der laufende Timer bleibt dann unverändert, wenn diese Datei beginnt.</translation>
    </message>
    <message>
        <source>Do not use</source>
        <translation>Nicht verwenden</translation>
    </message>
</context>
<context>
    <name>InputRouter</name>
    <message>
        <source>Next slide</source>
        <translation>Nächste Folie</translation>
    </message>
    <message>
        <source>Previous slide</source>
        <translation>Vorherige Folie</translation>
    </message>
    <message>
        <source>First slide</source>
        <translation>Erste Folie</translation>
    </message>
    <message>
        <source>Last slide</source>
        <translation>Letzte Folie</translation>
    </message>
    <message>
        <source>Go to next reader page</source>
        <translation>Zur nächsten Leseseite</translation>
    </message>
    <message>
        <source>Go to previous reader page</source>
        <translation>Zur vorherigen Leseseite</translation>
    </message>
    <message>
        <source>Blackout / resume output</source>
        <translation>Ausgabe abdunkeln / fortsetzen</translation>
    </message>
    <message>
        <source>Start / pause timer</source>
        <translation>Timer starten / anhalten</translation>
    </message>
    <message>
        <source>Exit presentation</source>
        <translation>Präsentation beenden</translation>
    </message>
    <message>
        <source>Timer +1 minute</source>
        <translation>Timer +1 Minute</translation>
    </message>
    <message>
        <source>Timer -1 minute</source>
        <translation>Timer −1 Minute</translation>
    </message>
    <message>
        <source>Timer +10 seconds</source>
        <translation>Timer +10 Sekunden</translation>
    </message>
    <message>
        <source>Timer -10 seconds</source>
        <translation>Timer −10 Sekunden</translation>
    </message>
    <message>
        <source>Reset timer</source>
        <translation>Timer zurücksetzen</translation>
    </message>
    <message>
        <source>Bindings must be unique, single key combinations: %1</source>
        <translation>Belegungen müssen eindeutig sein und aus einer einzigen Tastenkombination bestehen: %1</translation>
    </message>
    <message>
        <source>Unassigned</source>
        <translation>Nicht belegt</translation>
    </message>
    <message>
        <source>Laser pointer</source>
        <translation>Laserpointer</translation>
    </message>
    <message>
        <source>Spotlight</source>
        <translation>Spotlight</translation>
    </message>
    <message>
        <source>Highlight box</source>
        <translation>Hervorhebungsrahmen</translation>
    </message>
    <message>
        <source>Overview of the slides</source>
        <translation>Übersicht der Folien</translation>
    </message>
    <message>
        <source>Back to where I was</source>
        <translation>Zurück, wo ich war</translation>
    </message>
    <message>
        <source>Set bookmark 1</source>
        <translation>Lesezeichen 1 setzen</translation>
    </message>
    <message>
        <source>Go to bookmark 1</source>
        <translation>Zu Lesezeichen 1</translation>
    </message>
    <message>
        <source>Set bookmark 2</source>
        <translation>Lesezeichen 2 setzen</translation>
    </message>
    <message>
        <source>Go to bookmark 2</source>
        <translation>Zu Lesezeichen 2</translation>
    </message>
    <message>
        <source>Notes down</source>
        <translation>Notizen abwärts</translation>
    </message>
    <message>
        <source>Notes up</source>
        <translation>Notizen aufwärts</translation>
    </message>
    <message>
        <source>Rehearse talk</source>
        <translation>Vortrag proben</translation>
    </message>
    <message>
        <source>Overview of the slides</source>
        <translation>Übersicht der Folien</translation>
    </message>
    <message>
        <source>Back to where I was</source>
        <translation>Zurück, wo ich war</translation>
    </message>
    <message>
        <source>Set bookmark 1</source>
        <translation>Lesezeichen 1 setzen</translation>
    </message>
    <message>
        <source>Go to bookmark 1</source>
        <translation>Zu Lesezeichen 1</translation>
    </message>
    <message>
        <source>Set bookmark 2</source>
        <translation>Lesezeichen 2 setzen</translation>
    </message>
    <message>
        <source>Go to bookmark 2</source>
        <translation>Zu Lesezeichen 2</translation>
    </message>
    <message>
        <source>Zoom into the box</source>
        <translation>In den Rahmen zoomen</translation>
    </message>
    <message>
        <source>Pen</source>
        <translation>Stift</translation>
    </message>
    <message>
        <source>Highlighter</source>
        <translation>Textmarker</translation>
    </message>
    <message>
        <source>Eraser</source>
        <translation>Radierer</translation>
    </message>
    <message>
        <source>Undo ink</source>
        <translation>Tinte rückgängig</translation>
    </message>
    <message>
        <source>Clear the slide&apos;s ink</source>
        <translation>Tinte der Folie löschen</translation>
    </message>
    <message>
        <source>Pause for questions</source>
        <translation>Pause für Fragen</translation>
    </message>
    <message>
        <source>Remote</source>
        <translation>Fernbedienung</translation>
    </message>
    <message>
        <source>Countdown on the output on / off</source>
        <translation>Countdown auf der Ausgabe ein / aus</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>none</source>
        <translation>keiner</translation>
    </message>
    <message>
        <source>Display %1</source>
        <translation>Bildschirm %1</translation>
    </message>
    <message>
        <source>Display %1: %2 (%3 x %4)</source>
        <translation>Bildschirm %1: %2 (%3 × %4)</translation>
    </message>
    <message>
        <source>%1 (%2 x %3, %4x)</source>
        <translation>%1 (%2 × %3, %4x)</translation>
    </message>
    <message>
        <source>Open PDF</source>
        <translation>PDF öffnen</translation>
    </message>
    <message>
        <source>PDF documents (*.pdf);;Korlami playlist (*.kplaylist *.kpack);;All files (*)</source>
        <translation>PDF-Dokumente (*.pdf);;Korlami-Wiedergabeliste (*.kplaylist *.kpack);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Missing document</source>
        <translation>Dokument fehlt</translation>
    </message>
    <message>
        <source>The document no longer exists. Use Open to select another file.</source>
        <translation>Das Dokument existiert nicht mehr. Wählen Sie mit „Öffnen“ eine andere Datei.</translation>
    </message>
    <message>
        <source>Loading PDF...</source>
        <translation>PDF wird geladen …</translation>
    </message>
    <message>
        <source>KorlamiPDFpresenter</source>
        <translation>KorlamiPDFpresenter</translation>
    </message>
    <message>
        <source>%1 - KorlamiPDFpresenter</source>
        <translation>%1 – KorlamiPDFpresenter</translation>
    </message>
    <message>
        <source>Document loaded. Clicker input works while either application window is active.</source>
        <translation>Dokument geladen. Der Presenter funktioniert, solange eines der beiden Programmfenster aktiv ist.</translation>
    </message>
    <message>
        <source>Encrypted PDF</source>
        <translation>Verschlüsselte PDF</translation>
    </message>
    <message>
        <source>Cannot open PDF</source>
        <translation>PDF kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Presentation output</source>
        <translation>Präsentationsausgabe</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Preferences could not be saved. Check filesystem permissions.</source>
        <translation>Die Einstellungen konnten nicht gespeichert werden. Prüfen Sie die Zugriffsrechte im Dateisystem.</translation>
    </message>
    <message>
        <source>v%1</source>
        <translation>v%1</translation>
    </message>
    <message>
        <source>Document</source>
        <translation>Dokument</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>PDF Reader</source>
        <translation>PDF-Leser</translation>
    </message>
    <message>
        <source>PRESENTER</source>
        <translation>PRÄSENTATION</translation>
    </message>
    <message>
        <source>External screen OFF</source>
        <translation>Externer Bildschirm AUS</translation>
    </message>
    <message>
        <source>Open %1</source>
        <translation>%1 öffnen</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Open PDF...</source>
        <translation>PDF ö&amp;ffnen …</translation>
    </message>
    <message>
        <source>Recent documents</source>
        <translation>Zuletzt geöffnet</translation>
    </message>
    <message>
        <source>Close document</source>
        <translation>Dokument schließen</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>P&amp;resentation</source>
        <translation>P&amp;räsentation</translation>
    </message>
    <message>
        <source>Output on external screen</source>
        <translation>Ausgabe auf externem Bildschirm</translation>
    </message>
    <message>
        <source>Full screen output</source>
        <translation>Vollbildausgabe</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>First slide</source>
        <translation>Erste Folie</translation>
    </message>
    <message>
        <source>Last slide</source>
        <translation>Letzte Folie</translation>
    </message>
    <message>
        <source>Blackout</source>
        <translation>Abdunkeln</translation>
    </message>
    <message>
        <source>Exit presentation</source>
        <translation>Präsentation beenden</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Fortsetzen</translation>
    </message>
    <message>
        <source>Open a PDF before starting output.</source>
        <translation>Öffnen Sie eine PDF, bevor Sie die Ausgabe starten.</translation>
    </message>
    <message>
        <source>Output display</source>
        <translation>Ausgabebildschirm</translation>
    </message>
    <message>
        <source>No external screen is connected.</source>
        <translation>Es ist kein externer Bildschirm angeschlossen.</translation>
    </message>
    <message>
        <source>Stop presentation</source>
        <translation>Präsentation beenden</translation>
    </message>
    <message>
        <source>Do you really want to stop the presentation on the full-screen display?</source>
        <translation>Möchten Sie die Präsentation auf dem Vollbildschirm wirklich beenden?</translation>
    </message>
    <message>
        <source>Output display disconnected. Output closed safely; select a display and reopen.</source>
        <translation>Der Ausgabebildschirm wurde getrennt. Die Ausgabe wurde sicher geschlossen; wählen Sie einen Bildschirm und öffnen Sie sie erneut.</translation>
    </message>
    <message>
        <source>Preferred output display unavailable; choose a replacement before opening output.</source>
        <translation>Der bevorzugte Ausgabebildschirm ist nicht verfügbar; wählen Sie einen anderen, bevor Sie die Ausgabe öffnen.</translation>
    </message>
    <message>
        <source>Display %1: </source>
        <translation>Bildschirm %1: </translation>
    </message>
    <message>
        <source> - this window</source>
        <translation> – dieses Fenster</translation>
    </message>
    <message>
        <source>is on</source>
        <translation>ist auf</translation>
    </message>
    <message>
        <source>opens on</source>
        <translation>öffnet auf</translation>
    </message>
    <message>
        <source>GUI: %1  |  Output%2: %3</source>
        <translation>Steuerung: %1  |  Ausgabe%2: %3</translation>
    </message>
    <message>
        <source> (live)</source>
        <translation> (live)</translation>
    </message>
    <message>
        <source>GUI (control window): %1
Fullscreen output %2: %3
Change it in Setup &gt; Display.</source>
        <translation>Steuerfenster: %1
Vollbildausgabe %2: %3
Ändern unter Einrichtung &gt; Bildschirm.</translation>
    </message>
    <message>
        <source>This window (control GUI) is on: &lt;b&gt;%1&lt;/b&gt;&lt;br&gt;Fullscreen output %2: &lt;b&gt;%3&lt;/b&gt;</source>
        <translation>Dieses Fenster (Steuerung) ist auf: &lt;b&gt;%1&lt;/b&gt;&lt;br&gt;Vollbildausgabe %2: &lt;b&gt;%3&lt;/b&gt;</translation>
    </message>
    <message>
        <source>The output is on the same display as this window and would cover it.</source>
        <translation>Die Ausgabe liegt auf demselben Bildschirm wie dieses Fenster und würde es verdecken.</translation>
    </message>
    <message>
        <source>External screen ON</source>
        <translation>Externer Bildschirm EIN</translation>
    </message>
    <message>
        <source>Start / stop the presentation on the external screen</source>
        <translation>Präsentation auf dem externen Bildschirm starten / beenden</translation>
    </message>
    <message>
        <source>No external screen is connected</source>
        <translation>Kein externer Bildschirm angeschlossen</translation>
    </message>
    <message>
        <source>Invalid key: %1</source>
        <translation>Ungültige Taste: %1</translation>
    </message>
    <message>
        <source>Clicker and keyboard</source>
        <translation>Presenter und Tastatur</translation>
    </message>
    <message>
        <source>USB / Bluetooth keyboard clickers require no driver. Input works in both application windows.
Global input outside this application is not enabled. Separate alternatives with semicolons.</source>
        <translation>USB- und Bluetooth-Presenter, die wie eine Tastatur arbeiten, brauchen keinen Treiber. Die Eingabe wirkt in beiden Programmfenstern.
Eingaben außerhalb dieses Programms werden nicht erfasst. Trennen Sie Alternativen durch Semikolons.</translation>
    </message>
    <message>
        <source>Press a key or a clicker button to add it</source>
        <translation>Drücken Sie eine Taste oder Presenter-Taste, um sie hinzuzufügen</translation>
    </message>
    <message>
        <source>Ignore clicker shortcuts while typing</source>
        <translation>Presenter-Tasten beim Schreiben ignorieren</translation>
    </message>
    <message>
        <source>Minimum interval for repeated identical key presses (auto-repeat is always blocked):</source>
        <translation>Mindestabstand zwischen gleichen Tastendrücken (automatische Wiederholung ist immer gesperrt):</translation>
    </message>
    <message>
        <source> ms</source>
        <translation> ms</translation>
    </message>
    <message>
        <source>Test mode: capture input here without performing actions</source>
        <translation>Testmodus: Eingaben hier anzeigen, ohne Aktionen auszuführen</translation>
    </message>
    <message>
        <source>Last input: none</source>
        <translation>Letzte Eingabe: keine</translation>
    </message>
    <message>
        <source>Captured: %1 -&gt; %2</source>
        <translation>Erfasst: %1 → %2</translation>
    </message>
    <message>
        <source>Key mapping</source>
        <translation>Tastenbelegung</translation>
    </message>
    <message>
        <source>Third-party notices</source>
        <translation>Hinweise zu Drittanbietern</translation>
    </message>
    <message>
        <source>The file THIRD-PARTY-NOTICES.txt was not found next to the application.</source>
        <translation>Die Datei THIRD-PARTY-NOTICES.txt wurde beim Programm nicht gefunden.</translation>
    </message>
    <message>
        <source>About KorlamiPDFpresenter</source>
        <translation>Über KorlamiPDFpresenter</translation>
    </message>
    <message>
        <source>PDF reader and presentation system with a playlist, a presenter view and a countdown timer.</source>
        <translation>PDF-Leser und Präsentationssystem mit Wiedergabeliste, Referentenansicht und Countdown-Timer.</translation>
    </message>
    <message>
        <source>Version </source>
        <translation>Version </translation>
    </message>
    <message>
        <source>Close %1</source>
        <translation>%1 schließen</translation>
    </message>
    <message>
        <source>Output display reconnected. Output reopened on the live slide.</source>
        <translation>Ausgabebildschirm wieder verbunden. Die Ausgabe zeigt wieder die Live-Folie.</translation>
    </message>
    <message>
        <source>Setup</source>
        <translation>Einrichtung</translation>
    </message>
    <message>
        <source>External screen</source>
        <translation>Externer Bildschirm</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>Bildschirm</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>Ausgabe</translation>
    </message>
    <message>
        <source>Fit page (preserve all content)</source>
        <translation>Ganze Seite (gesamter Inhalt sichtbar)</translation>
    </message>
    <message>
        <source>Fit width (may crop vertically)</source>
        <translation>Seitenbreite (oben und unten evtl. abgeschnitten)</translation>
    </message>
    <message>
        <source>Scaling</source>
        <translation>Skalierung</translation>
    </message>
    <message>
        <source>Page transition</source>
        <translation>Seitenübergang</translation>
    </message>
    <message>
        <source>Effect</source>
        <translation>Effekt</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <source>Timer</source>
        <translation>Timer</translation>
    </message>
    <message>
        <source>Start timer when output opens</source>
        <translation>Timer beim Öffnen der Ausgabe starten</translation>
    </message>
    <message>
        <source>Playlist</source>
        <translation>Wiedergabeliste</translation>
    </message>
    <message>
        <source>Do not continue with the next file by itself (switch manually)</source>
        <translation>Nicht von selbst mit der nächsten Datei fortfahren (manuell wechseln)</translation>
    </message>
    <message>
        <source>On the last slide Next stays there; use the Next file button to continue.</source>
        <translation>Auf der letzten Folie bleibt „Weiter“ stehen; mit „Nächste Datei“ geht es weiter.</translation>
    </message>
    <message>
        <source>Open the playlist on the last slide of a file</source>
        <translation>Wiedergabeliste auf der letzten Folie einer Datei öffnen</translation>
    </message>
    <message>
        <source>Hold Next (about 3 s) to switch to the next file</source>
        <translation>„Weiter“ halten (etwa 3 s), um zur nächsten Datei zu wechseln</translation>
    </message>
    <message>
        <source>Holding the Next key, clicker button or on-screen button shows a progress bar; after 3 s the playlist moves to the next file. With this on, a short Next press acts when the key is released.</source>
        <translation>Wer die Weiter-Taste, die Presenter-Taste oder die Schaltfläche hält, sieht einen Fortschrittsbalken; nach 3 s wechselt die Wiedergabeliste zur nächsten Datei. Ist dies eingeschaltet, wirkt ein kurzer Druck auf „Weiter“ erst beim Loslassen.</translation>
    </message>
    <message>
        <source>Hide the playlist when a file starts</source>
        <translation>Wiedergabeliste ausblenden, wenn eine Datei beginnt</translation>
    </message>
    <message>
        <source>%1 was not opened: no password given.</source>
        <translation>%1 wurde nicht geöffnet: kein Passwort angegeben.</translation>
    </message>
    <message>
        <source>Cannot open %1: %2</source>
        <translation>%1 kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>Search...</source>
        <translation>Suchen …</translation>
    </message>
    <message>
        <source>Back (undo last change)</source>
        <translation>Zurück (letzte Änderung rückgängig)</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>Presenter</source>
        <translation>Präsentation</translation>
    </message>
    <message>
        <source>Show / hide playlist</source>
        <translation>Wiedergabeliste zeigen / ausblenden</translation>
    </message>
    <message>
        <source>Show / hide PAGES</source>
        <translation>SEITEN zeigen / ausblenden</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>Vergrößern</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>Verkleinern</translation>
    </message>
    <message>
        <source>Fit page</source>
        <translation>Ganze Seite</translation>
    </message>
    <message>
        <source>Fit width</source>
        <translation>Seitenbreite</translation>
    </message>
    <message>
        <source>Rotate page</source>
        <translation>Seite drehen</translation>
    </message>
    <message>
        <source>Two pages</source>
        <translation>Zwei Seiten</translation>
    </message>
    <message>
        <source>Scroll mode</source>
        <translation>Fortlaufend blättern</translation>
    </message>
    <message>
        <source>&amp;Playlist</source>
        <translation>&amp;Wiedergabeliste</translation>
    </message>
    <message>
        <source>Add PDFs...</source>
        <translation>PDFs hinzufügen …</translation>
    </message>
    <message>
        <source>Open playlist...</source>
        <translation>Wiedergabeliste öffnen …</translation>
    </message>
    <message>
        <source>Save playlist...</source>
        <translation>Wiedergabeliste speichern …</translation>
    </message>
    <message>
        <source>Export with PDFs...</source>
        <translation>Mit PDFs exportieren …</translation>
    </message>
    <message>
        <source>Import package...</source>
        <translation>Paket importieren …</translation>
    </message>
    <message>
        <source>Move up</source>
        <translation>Nach oben</translation>
    </message>
    <message>
        <source>Move down</source>
        <translation>Nach unten</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Clear All</source>
        <translation>Alle entfernen</translation>
    </message>
    <message>
        <source>Start timer</source>
        <translation>Timer starten</translation>
    </message>
    <message>
        <source>Reset timer</source>
        <translation>Timer zurücksetzen</translation>
    </message>
    <message>
        <source>+1 minute</source>
        <translation>+1 Minute</translation>
    </message>
    <message>
        <source>-1 minute</source>
        <translation>−1 Minute</translation>
    </message>
    <message>
        <source>+10 seconds</source>
        <translation>+10 Sekunden</translation>
    </message>
    <message>
        <source>-10 seconds</source>
        <translation>−10 Sekunden</translation>
    </message>
    <message>
        <source>Pause timer</source>
        <translation>Timer anhalten</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>E&amp;instellungen</translation>
    </message>
    <message>
        <source>Setup...</source>
        <translation>Einrichtung …</translation>
    </message>
    <message>
        <source>Clicker and keyboard...</source>
        <translation>Presenter und Tastatur …</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>Check for new version...</source>
        <translation>Nach neuer Version suchen …</translation>
    </message>
    <message>
        <source>+1 min</source>
        <translation>+1 min</translation>
    </message>
    <message>
        <source>+10 s</source>
        <translation>+10 s</translation>
    </message>
    <message>
        <source>−1 min</source>
        <translation>−1 min</translation>
    </message>
    <message>
        <source>−10 s</source>
        <translation>−10 s</translation>
    </message>
    <message>
        <source>The name of %1 contains bytes that are not valid UTF-8, so the file cannot be opened under that name. Rename the file and open it again.</source>
        <translation>Der Name von %1 enthält Bytes, die kein gültiges UTF-8 sind; unter diesem Namen kann die Datei nicht geöffnet werden. Benennen Sie die Datei um und öffnen Sie sie erneut.</translation>
    </message>
    <message>
        <source>%1 is a folder, not a PDF file.</source>
        <translation>%1 ist ein Ordner, keine PDF-Datei.</translation>
    </message>
    <message>
        <source>%1 is a named pipe, not a PDF file. Only regular files can be opened.</source>
        <translation>%1 ist eine benannte Pipe, keine PDF-Datei. Nur gewöhnliche Dateien können geöffnet werden.</translation>
    </message>
    <message>
        <source>%1 is a device, not a PDF file. Only regular files can be opened.</source>
        <translation>%1 ist ein Gerät, keine PDF-Datei. Nur gewöhnliche Dateien können geöffnet werden.</translation>
    </message>
    <message>
        <source>%1 is not a regular file. Only regular files can be opened.</source>
        <translation>%1 ist keine gewöhnliche Datei. Nur gewöhnliche Dateien können geöffnet werden.</translation>
    </message>
    <message>
        <source>The preferences could not be saved; the disk may be full. The next change tries again.</source>
        <translation>Die Einstellungen konnten nicht gespeichert werden; vielleicht ist der Datenträger voll. Die nächste Änderung versucht es erneut.</translation>
    </message>
    <message>
        <source>The preferences are saved again.</source>
        <translation>Die Einstellungen werden wieder gespeichert.</translation>
    </message>
    <message>
        <source>%1 shows this window and no other display is connected. To present on it, use FULLSCREEN.</source>
        <translation>%1 zeigt dieses Fenster, und kein anderer Bildschirm ist angeschlossen. Um darauf zu präsentieren, VOLLBILD verwenden.</translation>
    </message>
    <message>
        <source>%1 shows this window; the output stays on %2. To present on %1, use FULLSCREEN.</source>
        <translation>%1 zeigt dieses Fenster; die Ausgabe bleibt auf %2. Für %1 VOLLBILD verwenden.</translation>
    </message>
    <message>
        <source>%1 shows this window, so the output opens on %2. To present on %1, use FULLSCREEN.</source>
        <translation>%1 zeigt dieses Fenster, daher öffnet sich die Ausgabe auf %2. Für %1 VOLLBILD verwenden.</translation>
    </message>
    <message>
        <source>%1 changed on disk and was read again; the show goes on at page %2.</source>
        <translation>%1 wurde auf dem Datenträger geändert und neu eingelesen; die Präsentation geht auf Seite %2 weiter.</translation>
    </message>
    <message>
        <source>%1 changed on disk. The output keeps its slide until the new version has been read.</source>
        <translation>%1 wurde auf dem Datenträger geändert. Die Ausgabe behält ihre Folie, bis die neue Fassung eingelesen ist.</translation>
    </message>
    <message>
        <source>%1 changed on disk and cannot be read yet: %2 The output keeps its slide.</source>
        <translation>%1 wurde auf dem Datenträger geändert und kann noch nicht gelesen werden: %2 Die Ausgabe behält ihre Folie.</translation>
    </message>
    <message>
        <source>%1 cannot be reached (%2).</source>
        <translation>%1 ist nicht erreichbar (%2).</translation>
    </message>
    <message>
        <source>Rehearse talk</source>
        <translation>Vortrag proben</translation>
    </message>
    <message>
        <source>Pause for questions</source>
        <translation>Pause für Fragen</translation>
    </message>
    <message>
        <source>Budgets...</source>
        <translation>Zeitplan …</translation>
    </message>
    <message>
        <source>End rehearsal</source>
        <translation>Probe beenden</translation>
    </message>
    <message>
        <source>Save ink into a copy</source>
        <translation>Tinte in eine Kopie speichern</translation>
    </message>
    <message>
        <source>Save ink into a copy as...</source>
        <translation>Tinte in eine Kopie speichern unter...</translation>
    </message>
    <message>
        <source>Pointing and ink</source>
        <translation>Zeigen und Tinte</translation>
    </message>
    <message>
        <source>PDF files (*.pdf)</source>
        <translation>PDF-Dateien (*.pdf)</translation>
    </message>
    <message>
        <source>Ink saved into %1.</source>
        <translation>Tinte in %1 gespeichert.</translation>
    </message>
    <message>
        <source>Save ink</source>
        <translation>Tinte speichern</translation>
    </message>
    <message>
        <source>Resume after questions</source>
        <translation>Nach den Fragen fortsetzen</translation>
    </message>
    <message>
        <source>Phone remote...</source>
        <translation>Handy als Fernbedienung...</translation>
    </message>
    <message>
        <source>Laser pointer and spotlight only while their key is held</source>
        <translation>Laserpointer und Spotlight nur, solange ihre Taste gehalten wird</translation>
    </message>
    <message>
        <source>No display is free for the stage display: it never covers this window or the output.</source>
        <translation>Kein Bildschirm ist für die Bühnenanzeige frei: Sie verdeckt nie dieses Fenster oder die Ausgabe.</translation>
    </message>
    <message>
        <source>The output opened on the stage display&apos;s screen; the stage display moved to %1.</source>
        <translation>Die Ausgabe wurde auf dem Bildschirm der Bühnenanzeige geöffnet; die Bühnenanzeige ist auf %1 umgezogen.</translation>
    </message>
    <message>
        <source>The output opened on the stage display&apos;s screen; the stage display closed.</source>
        <translation>Die Ausgabe wurde auf dem Bildschirm der Bühnenanzeige geöffnet; die Bühnenanzeige wurde geschlossen.</translation>
    </message>
    <message>
        <source>Stage display disconnected. It reopens when its display returns.</source>
        <translation>Der Bildschirm der Bühnenanzeige wurde getrennt. Sie öffnet sich wieder, sobald er zurück ist.</translation>
    </message>
    <message>
        <source>Stage display reconnected.</source>
        <translation>Bühnenanzeige wieder verbunden.</translation>
    </message>
    <message>
        <source>%1 shows this window or the output; the stage display uses %2.</source>
        <translation>%1 zeigt dieses Fenster oder die Ausgabe; die Bühnenanzeige verwendet %2.</translation>
    </message>
    <message>
        <source>%1 shows this window or the output, and no other display is free for the stage display.</source>
        <translation>%1 zeigt dieses Fenster oder die Ausgabe, und kein anderer Bildschirm ist für die Bühnenanzeige frei.</translation>
    </message>
    <message>
        <source> - output</source>
        <translation> – Ausgabe</translation>
    </message>
    <message>
        <source>Stage display ON</source>
        <translation>Bühnenanzeige EIN</translation>
    </message>
    <message>
        <source>Stage display OFF</source>
        <translation>Bühnenanzeige AUS</translation>
    </message>
    <message>
        <source>Show / hide the countdown, the slides and the notes for the speaker on a display of their own</source>
        <translation>Countdown, Folien und Notizen für die Vortragenden auf einem eigenen Bildschirm zeigen / ausblenden</translation>
    </message>
    <message>
        <source>No display is free for the stage display: it never covers this window or the output</source>
        <translation>Kein Bildschirm ist für die Bühnenanzeige frei: Sie verdeckt nie dieses Fenster oder die Ausgabe</translation>
    </message>
    <message>
        <source>Stage display</source>
        <translation>Bühnenanzeige</translation>
    </message>
    <message>
        <source>Countdown on the output</source>
        <translation>Countdown auf der Ausgabe</translation>
    </message>
    <message>
        <source>Stage</source>
        <translation>Bühne</translation>
    </message>
    <message>
        <source>Show a small countdown on the output</source>
        <translation>Kleinen Countdown auf der Ausgabe zeigen</translation>
    </message>
    <message>
        <source>The audience sees the countdown in the bottom right corner of the slide, never during blackout.</source>
        <translation>Das Publikum sieht den Countdown in der rechten unteren Ecke der Folie, nie während der Abdunkelung.</translation>
    </message>
</context>
<context>
    <name>OutputWindow</name>
    <message>
        <source>Korlami - Presentation Output</source>
        <translation>Korlami – Präsentationsausgabe</translation>
    </message>
</context>
<context>
    <name>Pace</name>
    <message>
        <source>on time</source>
        <translation>im Plan</translation>
    </message>
    <message>
        <source>+%1 behind</source>
        <translation>+%1 im Verzug</translation>
    </message>
    <message>
        <source>-%1 ahead</source>
        <translation>-%1 voraus</translation>
    </message>
</context>
<context>
    <name>PageCanvas</name>
    <message>
        <source>None</source>
        <translation>Keiner</translation>
    </message>
    <message>
        <source>Fade</source>
        <translation>Überblenden</translation>
    </message>
    <message>
        <source>Dip to black</source>
        <translation>Über Schwarz</translation>
    </message>
    <message>
        <source>Slide</source>
        <translation>Schieben</translation>
    </message>
    <message>
        <source>Wipe</source>
        <translation>Wischen</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoomen</translation>
    </message>
</context>
<context>
    <name>PageJumps</name>
    <message>
        <source>Slide %1 of %2 is not in the open file.</source>
        <translation>Folie %1 aus %2 ist nicht in der geöffneten Datei.</translation>
    </message>
    <message>
        <source>There is no jump to go back from.</source>
        <translation>Es gibt keinen Sprung, von dem es zurückginge.</translation>
    </message>
    <message>
        <source>Bookmark %1 is slide %2.</source>
        <translation>Lesezeichen %1 ist Folie %2.</translation>
    </message>
    <message>
        <source>Bookmark %1 is not set.</source>
        <translation>Lesezeichen %1 ist nicht gesetzt.</translation>
    </message>
</context>
<context>
    <name>PdfService</name>
    <message>
        <source>Invalid page requested.</source>
        <translation>Ungültige Seite angefordert.</translation>
    </message>
    <message>
        <source>Invalid render dimensions.</source>
        <translation>Ungültige Darstellungsgröße.</translation>
    </message>
    <message>
        <source>Could not render page %1. Previous output retained.</source>
        <translation>Seite %1 konnte nicht dargestellt werden. Die bisherige Ausgabe bleibt stehen.</translation>
    </message>
    <message>
        <source>The file was not found or cannot be read.</source>
        <translation>Die Datei wurde nicht gefunden oder kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>PDF requires a valid password.</source>
        <translation>Die PDF erfordert ein gültiges Passwort.</translation>
    </message>
    <message>
        <source>Unsupported PDF encryption.</source>
        <translation>Nicht unterstützte PDF-Verschlüsselung.</translation>
    </message>
    <message>
        <source>The PDF is damaged, unsupported, or contains no pages.</source>
        <translation>Die PDF ist beschädigt, wird nicht unterstützt oder enthält keine Seiten.</translation>
    </message>
    <message>
        <source>The PDF engine stopped on this file.</source>
        <translation>Die PDF-Engine ist bei dieser Datei ausgefallen.</translation>
    </message>
    <message>
        <source>The PDF engine cannot be started.</source>
        <translation>Die PDF-Engine kann nicht gestartet werden.</translation>
    </message>
    <message>
        <source>The PDF takes too long to open; it was given up.</source>
        <translation>Das Öffnen der PDF dauert zu lange; es wurde abgebrochen.</translation>
    </message>
    <message>
        <source>The PDF engine stopped while opening this file.</source>
        <translation>Die PDF-Engine ist beim Öffnen dieser Datei ausgefallen.</translation>
    </message>
</context>
<context>
    <name>PlaylistDelegate</name>
    <message>
        <source>add timer</source>
        <translation>Timer hinzufügen</translation>
    </message>
</context>
<context>
    <name>PlaylistDocument</name>
    <message>
        <source>Playlist not saved yet</source>
        <translation>Wiedergabeliste noch nicht gespeichert</translation>
    </message>
    <message>
        <source>Save playlist...</source>
        <translation>Wiedergabeliste speichern …</translation>
    </message>
    <message>
        <source>Save playlist (%1)</source>
        <translation>Wiedergabeliste speichern (%1)</translation>
    </message>
    <message>
        <source>Back (nothing to undo)</source>
        <translation>Zurück (nichts rückgängig zu machen)</translation>
    </message>
    <message>
        <source>Back: undo &quot;%1&quot; (%2 steps)</source>
        <translation>Zurück: „%1“ rückgängig machen (%2 Schritte)</translation>
    </message>
    <message>
        <source>Presentation time</source>
        <translation>Präsentationszeit</translation>
    </message>
    <message>
        <source>Add %1</source>
        <translation>%1 hinzufügen</translation>
    </message>
    <message>
        <source>Add %1 files</source>
        <translation>%1 Dateien hinzufügen</translation>
    </message>
    <message>
        <source>Remove %1</source>
        <translation>%1 entfernen</translation>
    </message>
    <message>
        <source>Move %1</source>
        <translation>%1 verschieben</translation>
    </message>
    <message>
        <source>Reorder playlist</source>
        <translation>Wiedergabeliste umordnen</translation>
    </message>
    <message>
        <source>Clear playlist</source>
        <translation>Wiedergabeliste leeren</translation>
    </message>
    <message>
        <source>Load playlist</source>
        <translation>Wiedergabeliste laden</translation>
    </message>
    <message>
        <source>Append playlist</source>
        <translation>Wiedergabeliste anhängen</translation>
    </message>
    <message>
        <source>Time of %1</source>
        <translation>Zeit für %1</translation>
    </message>
    <message>
        <source>The playlist is empty.</source>
        <translation>Die Wiedergabeliste ist leer.</translation>
    </message>
    <message>
        <source>The playlist file contains no files.</source>
        <translation>Die Wiedergabeliste enthält keine Dateien.</translation>
    </message>
    <message>
        <source>The stored playlist had more than %1 files; only the first %1 were kept.</source>
        <translation>Die gespeicherte Wiedergabeliste hatte mehr als %1 Dateien; nur die ersten %1 wurden behalten.</translation>
    </message>
    <message>
        <source>A playlist can hold at most %1 files. Nothing was added.</source>
        <translation>Eine Wiedergabeliste kann höchstens %1 Dateien enthalten. Es wurde nichts hinzugefügt.</translation>
    </message>
</context>
<context>
    <name>PlaylistFile</name>
    <message>
        <source>the package ends inside them</source>
        <translation>das Paket endet mitten in ihnen</translation>
    </message>
    <message>
        <source>This is not an Korlami playlist file.</source>
        <translation>Dies ist keine Korlami-Wiedergabeliste.</translation>
    </message>
    <message>
        <source>There is no existing PDF in the playlist to export.</source>
        <translation>Die Wiedergabeliste enthält keine vorhandene PDF zum Exportieren.</translation>
    </message>
    <message>
        <source>The package could not be written: %1</source>
        <translation>Das Paket konnte nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>A PDF could not be read: %1</source>
        <translation>Eine PDF konnte nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>This is not an Korlami playlist package.</source>
        <translation>Dies ist kein Korlami-Wiedergabelistenpaket.</translation>
    </message>
    <message>
        <source>The folder for the unpacked PDFs could not be created: %1</source>
        <translation>Der Ordner für die entpackten PDFs konnte nicht angelegt werden: %1</translation>
    </message>
    <message>
        <source>A PDF could not be unpacked: %1</source>
        <translation>Eine PDF konnte nicht entpackt werden: %1</translation>
    </message>
    <message>
        <source>The package is damaged or incomplete.</source>
        <translation>Das Paket ist beschädigt oder unvollständig.</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>keine reguläre Datei</translation>
    </message>
    <message>
        <source>The package work was cancelled.</source>
        <translation>Die Arbeit am Paket wurde abgebrochen.</translation>
    </message>
    <message>
        <source>The playlist file could not be read: %1</source>
        <translation>Die Wiedergabeliste konnte nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>The playlist file could not be written: %1</source>
        <translation>Die Wiedergabeliste konnte nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>The package could not be read: %1</source>
        <translation>Das Paket konnte nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>This playlist file lists more than %1 files. A playlist can hold at most %1.</source>
        <translation>Diese Wiedergabeliste nennt mehr als %1 Dateien. Eine Wiedergabeliste kann höchstens %1 enthalten.</translation>
    </message>
</context>
<context>
    <name>PlaylistNavigator</name>
    <message>
        <source>The playlist file is missing:
%1
The presentation stays on the current file.</source>
        <translation>Die Datei der Wiedergabeliste fehlt:
%1
Die Präsentation bleibt bei der aktuellen Datei.</translation>
    </message>
    <message>
        <source>Last slide of the file. Use &quot;Next file&quot; to continue.</source>
        <translation>Letzte Folie der Datei. Weiter mit „Nächste Datei“.</translation>
    </message>
    <message>
        <source>End of presentation. Press Previous to go back.</source>
        <translation>Ende der Präsentation. Mit „Zurück“ geht es zurück.</translation>
    </message>
    <message>
        <source>Hold Next: switching to file %1 (%2 s)</source>
        <translation>„Weiter“ gehalten: Wechsel zu Datei %1 (%2 s)</translation>
    </message>
    <message>
        <source>Switched to the next file by holding Next.</source>
        <translation>Durch Halten von „Weiter“ zur nächsten Datei gewechselt.</translation>
    </message>
</context>
<context>
    <name>PlaylistPanel</name>
    <message>
        <source>Countdown is only set; start it manually.</source>
        <translation>Der Countdown ist nur gesetzt; starten Sie ihn selbst.</translation>
    </message>
    <message>
        <source>Countdown starts with the second slide.</source>
        <translation>Der Countdown beginnt mit der zweiten Folie.</translation>
    </message>
    <message>
        <source>Countdown starts at once.</source>
        <translation>Der Countdown beginnt sofort.</translation>
    </message>
    <message>
        <source>PLAYLIST</source>
        <translation>WIEDERGABELISTE</translation>
    </message>
    <message>
        <source>Open playlist...</source>
        <translation>Wiedergabeliste öffnen …</translation>
    </message>
    <message>
        <source>Save playlist</source>
        <translation>Wiedergabeliste speichern</translation>
    </message>
    <message>
        <source>Save playlist as...</source>
        <translation>Wiedergabeliste speichern unter …</translation>
    </message>
    <message>
        <source>Export with PDFs...</source>
        <translation>Mit PDFs exportieren …</translation>
    </message>
    <message>
        <source>Import package...</source>
        <translation>Paket importieren …</translation>
    </message>
    <message>
        <source>Move up</source>
        <translation>Nach oben</translation>
    </message>
    <message>
        <source>Move down</source>
        <translation>Nach unten</translation>
    </message>
    <message>
        <source>Remove the selected file (Delete)</source>
        <translation>Ausgewählte Datei entfernen (Entf)</translation>
    </message>
    <message>
        <source>Clear All</source>
        <translation>Alle entfernen</translation>
    </message>
    <message>
        <source>+ Add PDFs...</source>
        <translation>+ PDFs …</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Show PLAYLIST</source>
        <translation>WIEDERGABELISTE zeigen</translation>
    </message>
    <message>
        <source>Hide PLAYLIST</source>
        <translation>WIEDERGABELISTE ausblenden</translation>
    </message>
    <message>
        <source>  (missing)</source>
        <translation>  (fehlt)</translation>
    </message>
    <message>
        <source>%1 min</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <source>Play this file</source>
        <translation>Diese Datei abspielen</translation>
    </message>
    <message>
        <source>Countdown</source>
        <translation>Countdown</translation>
    </message>
    <message>
        <source>Other...</source>
        <translation>Andere …</translation>
    </message>
    <message>
        <source>No countdown</source>
        <translation>Kein Countdown</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Add PDFs to playlist</source>
        <translation>PDFs zur Wiedergabeliste hinzufügen</translation>
    </message>
</context>
<context>
    <name>PlaylistRoom</name>
    <message>
        <source>Undone: %1</source>
        <translation>Rückgängig gemacht: %1</translation>
    </message>
    <message>
        <source>Open playlist</source>
        <translation>Wiedergabeliste öffnen</translation>
    </message>
    <message>
        <source>Korlami playlist (*.kplaylist)</source>
        <translation>Korlami-Wiedergabeliste (*.kplaylist)</translation>
    </message>
    <message>
        <source>Save playlist as</source>
        <translation>Wiedergabeliste speichern unter</translation>
    </message>
    <message>
        <source>Export playlist with PDFs</source>
        <translation>Wiedergabeliste mit PDFs exportieren</translation>
    </message>
    <message>
        <source>Korlami playlist package (*.kpack)</source>
        <translation>Korlami-Wiedergabelistenpaket (*.kpack)</translation>
    </message>
    <message>
        <source>Import playlist package</source>
        <translation>Wiedergabelistenpaket importieren</translation>
    </message>
    <message>
        <source>Add PDFs to playlist</source>
        <translation>PDFs zur Wiedergabeliste hinzufügen</translation>
    </message>
    <message>
        <source>PDF documents (*.pdf)</source>
        <translation>PDF-Dokumente (*.pdf)</translation>
    </message>
    <message>
        <source>Remove file</source>
        <translation>Datei entfernen</translation>
    </message>
    <message>
        <source>Remove &quot;%1&quot; from the playlist?</source>
        <translation>„%1“ aus der Wiedergabeliste entfernen?</translation>
    </message>
    <message>
        <source>Clear All</source>
        <translation>Alle entfernen</translation>
    </message>
    <message>
        <source>Remove all %1 file(s) from the playlist?</source>
        <translation>Alle %1 Datei(en) aus der Wiedergabeliste entfernen?</translation>
    </message>
    <message>
        <source>Playlist</source>
        <translation>Wiedergabeliste</translation>
    </message>
    <message>
        <source>The playlist already contains files.</source>
        <translation>Die Wiedergabeliste enthält bereits Dateien.</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Ersetzen</translation>
    </message>
    <message>
        <source>Append</source>
        <translation>Anhängen</translation>
    </message>
    <message>
        <source>Playlist loaded: %1</source>
        <translation>Wiedergabeliste geladen: %1</translation>
    </message>
    <message>
        <source>Open %1</source>
        <translation>%1 öffnen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>A playlist package is still being copied.</source>
        <translation>Ein Wiedergabelistenpaket wird noch kopiert.</translation>
    </message>
    <message>
        <source>Importing %1...</source>
        <translation>%1 wird importiert …</translation>
    </message>
    <message>
        <source>Exporting %1...</source>
        <translation>%1 wird exportiert …</translation>
    </message>
    <message>
        <source>%1 missing file(s) were not exported.</source>
        <translation>%1 fehlende Datei(en) wurde(n) nicht exportiert.</translation>
    </message>
    <message>
        <source>Playlist exported: %1</source>
        <translation>Wiedergabeliste exportiert: %1</translation>
    </message>
    <message>
        <source>Playlist saved: %1</source>
        <translation>Wiedergabeliste gespeichert: %1</translation>
    </message>
    <message>
        <source>Missing document</source>
        <translation>Dokument fehlt</translation>
    </message>
    <message>
        <source>The document no longer exists. Use Open to select another file.</source>
        <translation>Das Dokument existiert nicht mehr. Wählen Sie mit „Öffnen“ eine andere Datei.</translation>
    </message>
    <message>
        <source>Select a file in the playlist first.</source>
        <translation>Wählen Sie zuerst eine Datei in der Wiedergabeliste.</translation>
    </message>
    <message>
        <source>Countdown of %1 removed</source>
        <translation>Countdown von %1 entfernt</translation>
    </message>
    <message>
        <source>Countdown of %1: %2 min</source>
        <translation>Countdown von %1: %2 min</translation>
    </message>
    <message>
        <source>The playlist file is missing:
%1
The presentation stays on the current file.</source>
        <translation>Die Datei der Wiedergabeliste fehlt:
%1
Die Präsentation bleibt bei der aktuellen Datei.</translation>
    </message>
</context>
<context>
    <name>PresenterPage</name>
    <message>
        <source>LIVE</source>
        <translation>LIVE</translation>
    </message>
    <message>
        <source>NEXT</source>
        <translation>NÄCHSTE</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Previous slide (or the last slide of the previous file)</source>
        <translation>Vorherige Folie (oder die letzte Folie der vorherigen Datei)</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>Next slide (or the next file of the playlist)</source>
        <translation>Nächste Folie (oder die nächste Datei der Wiedergabeliste)</translation>
    </message>
    <message>
        <source>Next file</source>
        <translation>Nächste Datei</translation>
    </message>
    <message>
        <source>Switch to the next file of the playlist</source>
        <translation>Zur nächsten Datei der Wiedergabeliste wechseln</translation>
    </message>
    <message>
        <source>Blackout</source>
        <translation>Abdunkeln</translation>
    </message>
    <message>
        <source>Toggle blackout on the output</source>
        <translation>Ausgabe abdunkeln oder wieder zeigen</translation>
    </message>
    <message>
        <source>Hide PAGES</source>
        <translation>SEITEN ausblenden</translation>
    </message>
    <message>
        <source>PAGES  |  LIVE</source>
        <translation>SEITEN  |  LIVE</translation>
    </message>
    <message>
        <source>BLACKOUT</source>
        <translation>ABGEDUNKELT</translation>
    </message>
    <message>
        <source>external display is blank</source>
        <translation>externer Bildschirm ist schwarz</translation>
    </message>
    <message>
        <source>LIVE  -  BLACKOUT</source>
        <translation>LIVE  –  ABGEDUNKELT</translation>
    </message>
    <message>
        <source>%1 / %2</source>
        <translation>%1 / %2</translation>
    </message>
    <message>
        <source>END</source>
        <translation>ENDE</translation>
    </message>
    <message>
        <source>-</source>
        <translation>–</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Fortsetzen</translation>
    </message>
    <message>
        <source>Show PAGES</source>
        <translation>SEITEN zeigen</translation>
    </message>
    <message>
        <source>FILE %1</source>
        <translation>DATEI %1</translation>
    </message>
    <message>
        <source>FILE %1 / %2  -  %3</source>
        <translation>DATEI %1 / %2  –  %3</translation>
    </message>
    <message>
        <source>  -  page %1 could not be shown</source>
        <translation>  –  Seite %1 konnte nicht gezeigt werden</translation>
    </message>
</context>
<context>
    <name>ReaderPage</name>
    <message>
        <source>PAGES</source>
        <translation>SEITEN</translation>
    </message>
    <message>
        <source>Previous page</source>
        <translation>Vorherige Seite</translation>
    </message>
    <message>
        <source>Next page</source>
        <translation>Nächste Seite</translation>
    </message>
    <message>
        <source>Page </source>
        <translation>Seite </translation>
    </message>
    <message>
        <source>/ 0</source>
        <translation>/ 0</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>Verkleinern</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>Vergrößern</translation>
    </message>
    <message>
        <source>Fit page</source>
        <translation>Ganze Seite</translation>
    </message>
    <message>
        <source>Fit width</source>
        <translation>Seitenbreite</translation>
    </message>
    <message>
        <source>Custom zoom</source>
        <translation>Eigener Zoom</translation>
    </message>
    <message>
        <source>100%</source>
        <translation>100 %</translation>
    </message>
    <message>
        <source>Rotate</source>
        <translation>Drehen</translation>
    </message>
    <message>
        <source>Rotate the page</source>
        <translation>Seite drehen</translation>
    </message>
    <message>
        <source>Two pages</source>
        <translation>Zwei Seiten</translation>
    </message>
    <message>
        <source>Scroll</source>
        <translation>Fortlaufend</translation>
    </message>
    <message>
        <source>Scroll through all pages instead of switching them one by one</source>
        <translation>Durch alle Seiten blättern, statt sie einzeln umzuschalten</translation>
    </message>
    <message>
        <source>Blackout</source>
        <translation>Abdunkeln</translation>
    </message>
    <message>
        <source>Blank / restore the full-screen output</source>
        <translation>Vollbildausgabe abdunkeln / wiederherstellen</translation>
    </message>
    <message>
        <source>FULLSCREEN</source>
        <translation>VOLLBILD</translation>
    </message>
    <message>
        <source>Show the current slide full screen on the output display; navigate with the keys or a clicker</source>
        <translation>Aktuelle Folie im Vollbild auf dem Ausgabebildschirm zeigen; mit den Tasten oder einem Presenter weiterschalten</translation>
    </message>
    <message>
        <source>EXIT FULLSCREEN</source>
        <translation>VOLLBILD BEENDEN</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Fortsetzen</translation>
    </message>
    <message>
        <source>/ %1</source>
        <translation>/ %1</translation>
    </message>
    <message>
        <source>%1%</source>
        <translation>%1 %</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Reader</source>
        <translation>Leser</translation>
    </message>
    <message>
        <source>Search the document</source>
        <translation>Im Dokument suchen</translation>
    </message>
</context>
<context>
    <name>RemoteRoom</name>
    <message>
        <source>The phone remote is on: devices on the network can drive the show.</source>
        <translation>Die Handy-Fernbedienung ist an: Geräte im Netzwerk können die Präsentation steuern.</translation>
    </message>
    <message>
        <source>Phone remote</source>
        <translation>Handy als Fernbedienung</translation>
    </message>
    <message>
        <source>A phone or a browser on the same network can drive the show: Next, Previous, blackout and the countdown, with the slides and the speaker notes in view. It stays off until you start it, and each device must be paired with the code shown here. The connection is not encrypted: anyone on this network can read what the devices are shown, the notes too.</source>
        <translation>Ein Handy oder ein Browser im selben Netzwerk kann die Präsentation steuern: Weiter, Zurück, Abdunkeln und den Countdown, mit den Folien und den Notizen im Blick. Sie bleibt aus, bis Sie sie starten, und jedes Gerät muss mit dem hier angezeigten Code gekoppelt werden. Die Verbindung ist nicht verschlüsselt: Wer in diesem Netzwerk ist, kann mitlesen, was die Geräte zeigen, auch die Notizen.</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>Netzwerk</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Paired devices</source>
        <translation>Gekoppelte Geräte</translation>
    </message>
    <message>
        <source>Drop device</source>
        <translation>Gerät entfernen</translation>
    </message>
    <message>
        <source>The device can no longer drive the show; it must be paired again.</source>
        <translation>Das Gerät kann die Präsentation nicht mehr steuern; es muss neu gekoppelt werden.</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>%1 (this computer only)</source>
        <translation>%1 (nur dieser Computer)</translation>
    </message>
    <message>
        <source>The remote cannot listen on %1, port %2: %3</source>
        <translation>Die Fernbedienung kann nicht auf %1, Port %2 empfangen: %3</translation>
    </message>
    <message>
        <source>Stop the remote</source>
        <translation>Fernbedienung beenden</translation>
    </message>
    <message>
        <source>Start the remote</source>
        <translation>Fernbedienung starten</translation>
    </message>
    <message>
        <source>Pairing code: %1 %2</source>
        <translation>Kopplungscode: %1 %2</translation>
    </message>
    <message>
        <source>Pairing is locked for %1 s after %2 wrong codes.</source>
        <translation>Das Koppeln ist nach %2 falschen Codes für %1 s gesperrt.</translation>
    </message>
    <message>
        <source>Device %1</source>
        <translation>Gerät %1</translation>
    </message>
    <message>
        <source>%1 - connected</source>
        <translation>%1 - verbunden</translation>
    </message>
    <message>
        <source>%1 - away</source>
        <translation>%1 - nicht verbunden</translation>
    </message>
    <message>
        <source>REMOTE ON: %1 connected</source>
        <translation>FERNBEDIENUNG AN: %1 verbunden</translation>
    </message>
    <message>
        <source>END</source>
        <translation>ENDE</translation>
    </message>
    <message>
        <source>FILE %1</source>
        <translation>DATEI %1</translation>
    </message>
</context>
<context>
    <name>RemoteServer</name>
    <message>
        <source>Remote</source>
        <translation>Fernbedienung</translation>
    </message>
    <message>
        <source>Pair this device</source>
        <translation>Dieses Gerät koppeln</translation>
    </message>
    <message>
        <source>Type the 6-digit code shown on the presenter&apos;s computer.</source>
        <translation>Geben Sie den 6-stelligen Code ein, der auf dem Computer des Vortragenden angezeigt wird.</translation>
    </message>
    <message>
        <source>Pair</source>
        <translation>Koppeln</translation>
    </message>
    <message>
        <source>Wrong code. %1 tries left before pairing is locked.</source>
        <translation>Falscher Code. Noch %1 Versuche, bevor das Koppeln gesperrt wird.</translation>
    </message>
    <message>
        <source>Too many wrong codes. Try again in %1 s.</source>
        <translation>Zu viele falsche Codes. Versuchen Sie es in %1 s erneut.</translation>
    </message>
    <message>
        <source>The presenter removed this device. Pair again to continue.</source>
        <translation>Der Vortragende hat dieses Gerät entfernt. Koppeln Sie es erneut, um fortzufahren.</translation>
    </message>
    <message>
        <source>Connecting…</source>
        <translation>Verbinde…</translation>
    </message>
    <message>
        <source>Not connected. Trying again…</source>
        <translation>Nicht verbunden. Neuer Versuch…</translation>
    </message>
    <message>
        <source>LIVE</source>
        <translation>LIVE</translation>
    </message>
    <message>
        <source>NEXT</source>
        <translation>NÄCHSTE</translation>
    </message>
    <message>
        <source>NOTES</source>
        <translation>NOTIZEN</translation>
    </message>
    <message>
        <source>No notes for this slide.</source>
        <translation>Keine Notizen zu dieser Folie.</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>Blackout</source>
        <translation>Abdunkeln</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Fortsetzen</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>BLACKOUT</source>
        <translation>ABGEDUNKELT</translation>
    </message>
    <message>
        <source>Laser</source>
        <translation>Laser</translation>
    </message>
    <message>
        <source>With the laser on, drag a finger over LIVE to point on the slide.</source>
        <translation>Mit eingeschaltetem Laser ziehen Sie einen Finger über LIVE, um auf die Folie zu zeigen.</translation>
    </message>
</context>
<context>
    <name>SearchDialog</name>
    <message>
        <source>Search</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Search text...</source>
        <translation>Text suchen …</translation>
    </message>
    <message>
        <source>Previous hit</source>
        <translation>Vorheriger Treffer</translation>
    </message>
    <message>
        <source>Next hit</source>
        <translation>Nächster Treffer</translation>
    </message>
    <message>
        <source>Searching...</source>
        <translation>Suche läuft …</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>Page %1: %2</source>
        <translation>Seite %1: %2</translation>
    </message>
    <message>
        <source>%1 search results%2</source>
        <translation>%1 Suchergebnisse%2</translation>
    </message>
    <message>
        <source> (limit reached; refine search)</source>
        <translation> (Grenze erreicht; Suche verfeinern)</translation>
    </message>
</context>
<context>
    <name>SlidePointer</name>
    <message>
        <source>There is no ink on the slides of this file.</source>
        <translation>Auf den Folien dieser Datei ist keine Tinte.</translation>
    </message>
</context>
<context>
    <name>StageWindow</name>
    <message>
        <source>END</source>
        <translation>ENDE</translation>
    </message>
    <message>
        <source>FILE %1</source>
        <translation>DATEI %1</translation>
    </message>
    <message>
        <source>Korlami - Stage Display</source>
        <translation>Korlami – Bühnenanzeige</translation>
    </message>
    <message>
        <source>BLACKOUT</source>
        <translation>ABGEDUNKELT</translation>
    </message>
    <message>
        <source>the audience sees black</source>
        <translation>das Publikum sieht Schwarz</translation>
    </message>
    <message>
        <source>LIVE  -  BLACKOUT</source>
        <translation>LIVE  –  ABGEDUNKELT</translation>
    </message>
    <message>
        <source>LIVE</source>
        <translation>LIVE</translation>
    </message>
    <message>
        <source>NEXT</source>
        <translation>NÄCHSTE</translation>
    </message>
    <message>
        <source>Paused for questions</source>
        <translation>Pause für Fragen</translation>
    </message>
    <message>
        <source>slide %1</source>
        <translation>Folie %1</translation>
    </message>
</context>
<context>
    <name>TimerLabel</name>
    <message>
        <source>Add 1 minute</source>
        <translation>1 Minute hinzufügen</translation>
    </message>
    <message>
        <source>Subtract 1 minute</source>
        <translation>1 Minute abziehen</translation>
    </message>
</context>
<context>
    <name>TimerPanel</name>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Set the presentation time to %1 minutes</source>
        <translation>Präsentationszeit auf %1 Minuten setzen</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Time on this slide against its budget</source>
        <translation>Zeit auf dieser Folie gegenüber ihrer Vorgabe</translation>
    </message>
    <message>
        <source>How far the talk is ahead of its budgets or behind them</source>
        <translation>Wie weit der Vortrag seinen Vorgaben voraus ist oder hinterher</translation>
    </message>
    <message>
        <source>Paused for questions</source>
        <translation>Pause für Fragen</translation>
    </message>
    <message>
        <source>Section &quot;%1&quot;: %2 of %3</source>
        <translation>Abschnitt „%1“: %2 von %3</translation>
    </message>
    <message>
        <source>Section &quot;%1&quot;: %2</source>
        <translation>Abschnitt „%1“: %2</translation>
    </message>
    <message>
        <source>Rehearsal</source>
        <translation>Probe</translation>
    </message>
    <message>
        <source>Rehearsal: %1</source>
        <translation>Probe: %1</translation>
    </message>
</context>
<context>
    <name>TimingRoom</name>
    <message>
        <source>Open a document to rehearse its talk.</source>
        <translation>Öffnen Sie ein Dokument, um seinen Vortrag zu proben.</translation>
    </message>
    <message>
        <source>Rehearsal: the time on each page is recorded. Choose &quot;Rehearse talk&quot; again to end it.</source>
        <translation>Probe: Die Zeit auf jeder Seite wird aufgezeichnet. Wählen Sie erneut „Vortrag proben“, um sie zu beenden.</translation>
    </message>
    <message>
        <source>Rehearsal</source>
        <translation>Probe</translation>
    </message>
    <message numerus="yes">
        <source>The rehearsal took %1 on %n page(s).</source>
        <translation>
            <numerusform>Die Probe dauerte %1 auf %n Seite.</numerusform>
            <numerusform>Die Probe dauerte %1 auf %n Seiten.</numerusform>
        </translation>
    </message>
    <message>
        <source>Use as budgets: the pages rehearsed now take these times; the others keep their budgets.</source>
        <translation>Als Zeitvorgaben verwenden: Die jetzt geprobten Seiten übernehmen diese Zeiten, die übrigen behalten ihre Vorgaben.</translation>
    </message>
    <message>
        <source>Use as budgets</source>
        <translation>Als Vorgaben übernehmen</translation>
    </message>
    <message>
        <source>The rehearsed times are the talk&apos;s budgets now.</source>
        <translation>Die geprobten Zeiten sind jetzt die Vorgaben des Vortrags.</translation>
    </message>
    <message>
        <source>The talk goes on.</source>
        <translation>Der Vortrag geht weiter.</translation>
    </message>
    <message>
        <source>Paused for questions: the countdown and the pace wait until you resume.</source>
        <translation>Pause für Fragen: Countdown und Zeitplan warten, bis Sie fortsetzen.</translation>
    </message>
    <message>
        <source>Open a document to set its budgets.</source>
        <translation>Öffnen Sie ein Dokument, um seine Vorgaben festzulegen.</translation>
    </message>
    <message>
        <source>The rehearsal ended with its document; its times are in Budgets...</source>
        <translation>Die Probe endete mit ihrem Dokument; ihre Zeiten stehen unter „Zeitplan …“.</translation>
    </message>
</context>
<context>
    <name>UpdateController</name>
    <message>
        <source>unexpected content of the version file</source>
        <translation>unerwarteter Inhalt der Versionsdatei</translation>
    </message>
    <message>
        <source>Check for new version</source>
        <translation>Nach neuer Version suchen</translation>
    </message>
    <message>
        <source>The latest version could not be determined. Check your internet connection and try again.</source>
        <translation>Die neueste Version konnte nicht ermittelt werden. Prüfen Sie die Internetverbindung und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>You have the latest version (v%1).</source>
        <translation>Sie haben die neueste Version (v%1).</translation>
    </message>
    <message>
        <source>A new version %1 is available (you have v%2).</source>
        <translation>Eine neue Version %1 ist verfügbar (Sie haben v%2).</translation>
    </message>
    <message>
        <source>The update is downloaded, checked and installed automatically and the application restarts. If anything fails, your current version stays untouched.</source>
        <translation>Die Aktualisierung wird automatisch heruntergeladen, geprüft und installiert, danach startet das Programm neu. Geht etwas schief, bleibt Ihre aktuelle Version unverändert.</translation>
    </message>
    <message>
        <source>Install and restart</source>
        <translation>Installieren und neu starten</translation>
    </message>
    <message>
        <source>Automatic installation is not possible: %1.</source>
        <translation>Eine automatische Installation ist nicht möglich: %1.</translation>
    </message>
    <message>
        <source>Download v%1</source>
        <translation>v%1 herunterladen</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Später</translation>
    </message>
    <message>
        <source>Install update</source>
        <translation>Aktualisierung installieren</translation>
    </message>
    <message>
        <source>The presentation output is open and will be closed by the restart. Install the update now?</source>
        <translation>Die Präsentationsausgabe ist geöffnet und wird durch den Neustart geschlossen. Die Aktualisierung jetzt installieren?</translation>
    </message>
    <message>
        <source>Checking the update...</source>
        <translation>Aktualisierung wird geprüft …</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Aktualisierung</translation>
    </message>
    <message>
        <source>The update could not be installed.</source>
        <translation>Die Aktualisierung konnte nicht installiert werden.</translation>
    </message>
    <message>
        <source>Your current version v%1 was not changed and keeps working.

Reason: %2</source>
        <translation>Ihre aktuelle Version v%1 wurde nicht verändert und funktioniert weiter.

Grund: %2</translation>
    </message>
    <message>
        <source>Download manually</source>
        <translation>Selbst herunterladen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Restarting...</source>
        <translation>Neustart …</translation>
    </message>
    <message>
        <source>The update could not be started: %1

Your current version was not changed.</source>
        <translation>Die Aktualisierung konnte nicht gestartet werden: %1

Ihre aktuelle Version wurde nicht verändert.</translation>
    </message>
    <message>
        <source>KorlamiPDFpresenter was updated to v%1.</source>
        <translation>KorlamiPDFpresenter wurde auf v%1 aktualisiert.</translation>
    </message>
    <message>
        <source>The update to v%1 failed. You continue with the previous version v%2.</source>
        <translation>Die Aktualisierung auf v%1 ist fehlgeschlagen. Sie arbeiten mit der bisherigen Version v%2 weiter.</translation>
    </message>
    <message>
        <source>Reason: %1</source>
        <translation>Grund: %1</translation>
    </message>
    <message>
        <source>A new version %1 is available; it is offered when the output is closed.</source>
        <translation>Eine neue Version %1 ist verfügbar; sie wird angeboten, sobald die Ausgabe geschlossen ist.</translation>
    </message>
    <message>
        <source>The update to v%1 failed; the details follow when the output is closed.</source>
        <translation>Die Aktualisierung auf v%1 ist fehlgeschlagen; die Einzelheiten folgen, sobald die Ausgabe geschlossen ist.</translation>
    </message>
</context>
<context>
    <name>UpdateManager</name>
    <message>
        <source>the update key is missing</source>
        <translation>der Aktualisierungsschlüssel fehlt</translation>
    </message>
    <message>
        <source>the update information has an unknown format</source>
        <translation>die Aktualisierungsinformation hat ein unbekanntes Format</translation>
    </message>
    <message>
        <source>the update signature is malformed</source>
        <translation>die Signatur der Aktualisierung ist fehlerhaft aufgebaut</translation>
    </message>
    <message>
        <source>the update signature is not valid</source>
        <translation>die Signatur der Aktualisierung ist ungültig</translation>
    </message>
    <message>
        <source>the update information is malformed</source>
        <translation>die Aktualisierungsinformation ist fehlerhaft aufgebaut</translation>
    </message>
    <message>
        <source>this installation is updated by the system&apos;s package manager</source>
        <translation>diese Installation wird von der Paketverwaltung des Systems aktualisiert</translation>
    </message>
    <message>
        <source>the installation was not found</source>
        <translation>die Installation wurde nicht gefunden</translation>
    </message>
    <message>
        <source>the application is installed for all users (administrator rights are needed)</source>
        <translation>das Programm ist für alle Benutzer installiert (Administratorrechte sind nötig)</translation>
    </message>
    <message>
        <source>the offered version is not newer than the installed one</source>
        <translation>die angebotene Version ist nicht neuer als die installierte</translation>
    </message>
    <message>
        <source>the update address is not secure</source>
        <translation>die Aktualisierungsadresse ist nicht sicher</translation>
    </message>
    <message>
        <source>the update folder cannot be created</source>
        <translation>der Aktualisierungsordner kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>Checking the update...</source>
        <translation>Aktualisierung wird geprüft …</translation>
    </message>
    <message>
        <source>the update information could not be downloaded (%1)</source>
        <translation>die Aktualisierungsinformation konnte nicht heruntergeladen werden (%1)</translation>
    </message>
    <message>
        <source>the update information does not match the offered version</source>
        <translation>die Aktualisierungsinformation passt nicht zur angebotenen Version</translation>
    </message>
    <message>
        <source>not enough free disk space for the update</source>
        <translation>nicht genug freier Speicherplatz für die Aktualisierung</translation>
    </message>
    <message>
        <source>Downloading the update...</source>
        <translation>Aktualisierung wird heruntergeladen …</translation>
    </message>
    <message>
        <source>the downloaded file is larger than announced</source>
        <translation>die heruntergeladene Datei ist größer als angekündigt</translation>
    </message>
    <message>
        <source>the download failed (%1)</source>
        <translation>das Herunterladen ist fehlgeschlagen (%1)</translation>
    </message>
    <message>
        <source>the downloaded file is incomplete</source>
        <translation>die heruntergeladene Datei ist unvollständig</translation>
    </message>
    <message>
        <source>the downloaded file is damaged (checksum mismatch)</source>
        <translation>die heruntergeladene Datei ist beschädigt (Prüfsumme stimmt nicht)</translation>
    </message>
    <message>
        <source>the update cannot be saved (%1)</source>
        <translation>die Aktualisierung kann nicht gespeichert werden (%1)</translation>
    </message>
    <message>
        <source>the update helper is missing</source>
        <translation>das Aktualisierungsprogramm fehlt</translation>
    </message>
    <message>
        <source>the update helper cannot be saved (%1)</source>
        <translation>das Aktualisierungsprogramm kann nicht gespeichert werden (%1)</translation>
    </message>
    <message>
        <source>no update is prepared</source>
        <translation>es ist keine Aktualisierung vorbereitet</translation>
    </message>
    <message>
        <source>the update helper could not be started (%1)</source>
        <translation>das Aktualisierungsprogramm konnte nicht gestartet werden (%1)</translation>
    </message>
    <message>
        <source>the server sent nothing for %1 s</source>
        <translation>der Server hat %1 s lang nichts gesendet</translation>
    </message>
</context>
<context>
    <name>AnnotatedCopy</name>
    <message>
        <source>The PDF could not be read or written (%1).</source>
        <translation>Das PDF konnte nicht gelesen oder geschrieben werden (%1).</translation>
    </message>
    <message>
        <source>The copy cannot replace the original file.</source>
        <translation>Die Kopie kann die Originaldatei nicht ersetzen.</translation>
    </message>
    <message>
        <source>the ink writer could not be started</source>
        <translation>das Programm, das die Tinte schreibt, konnte nicht gestartet werden</translation>
    </message>
    <message>
        <source>the ink writer took longer than %1 s</source>
        <translation>das Programm, das die Tinte schreibt, brauchte länger als %1 s</translation>
    </message>
    <message>
        <source>the program was closed</source>
        <translation>das Programm wurde geschlossen</translation>
    </message>
    <message>
        <source>the ink writer ended unexpectedly</source>
        <translation>das Programm, das die Tinte schreibt, wurde unerwartet beendet</translation>
    </message>
    <message>
        <source>the ink writer ended with status %1</source>
        <translation>das Programm, das die Tinte schreibt, endete mit Status %1</translation>
    </message>
    <message>
        <source>the ink writer left no whole copy</source>
        <translation>das Programm, das die Tinte schreibt, hinterließ keine vollständige Kopie</translation>
    </message>
</context>
<context>
    <name>Notes</name>
    <message>
        <source>it is not a notes file</source>
        <translation>sie ist keine Notizdatei</translation>
    </message>
    <message>
        <source>it is larger than a notes file can be</source>
        <translation>sie ist größer, als eine Notizdatei sein kann</translation>
    </message>
    <message>
        <source>No notes</source>
        <translation>Keine Notizen</translation>
    </message>
    <message>
        <source>My notes file</source>
        <translation>Meine Notizdatei</translation>
    </message>
    <message>
        <source>PDF annotations</source>
        <translation>PDF-Anmerkungen</translation>
    </message>
    <message>
        <source>Notes beside the slides</source>
        <translation>Notizen neben den Folien</translation>
    </message>
    <message>
        <source>Notes pages</source>
        <translation>Notizseiten</translation>
    </message>
</context>
<context>
    <name>NotesPanel</name>
    <message>
        <source>NOTES</source>
        <translation>NOTIZEN</translation>
    </message>
    <message>
        <source>A-</source>
        <translation>A-</translation>
    </message>
    <message>
        <source>Smaller notes text</source>
        <translation>Kleinere Notizschrift</translation>
    </message>
    <message>
        <source>A+</source>
        <translation>A+</translation>
    </message>
    <message>
        <source>Bigger notes text</source>
        <translation>Größere Notizschrift</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Write your own notes for this slide</source>
        <translation>Eigene Notizen zu dieser Folie schreiben</translation>
    </message>
    <message>
        <source>No notes for this slide.</source>
        <translation>Keine Notizen zu dieser Folie.</translation>
    </message>
    <message>
        <source>Notes for this slide: plain text, *emphasis*, **bold**, - lists</source>
        <translation>Notizen zu dieser Folie: Text, *betont*, **fett**, - Listen</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Notizen</translation>
    </message>
    <message>
        <source>Notes source</source>
        <translation>Notizquelle</translation>
    </message>
    <message>
        <source>Show the pages whole: they hold no notes</source>
        <translation>Seiten ganz zeigen: Sie enthalten keine Notizen</translation>
    </message>
    <message>
        <source>Notes beside NEXT</source>
        <translation>Notizen neben NÄCHSTE</translation>
    </message>
    <message>
        <source>Notes under LIVE</source>
        <translation>Notizen unter LIVE</translation>
    </message>
</context>
<context>
    <name>NotesRoom</name>
    <message>
        <source>The notes of the earlier version of this PDF were carried over.</source>
        <translation>Die Notizen der früheren Fassung dieses PDFs wurden übernommen.</translation>
    </message>
    <message>
        <source>Notes cannot be written for this PDF: its file cannot be read.</source>
        <translation>Zu diesem PDF können keine Notizen geschrieben werden: seine Datei kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The PDF's annotations cannot be read (%1); the notes go on without them.</source>
        <translation>Die Anmerkungen des PDFs können nicht gelesen werden (%1); die Notizen gehen ohne sie weiter.</translation>
    </message>
    <message numerus="yes">
        <source>%n annotation(s) of this PDF are damaged and left out.</source>
        <translation>
            <numerusform>%n Anmerkung dieses PDFs ist beschädigt und wird ausgelassen.</numerusform>
            <numerusform>%n Anmerkungen dieses PDFs sind beschädigt und werden ausgelassen.</numerusform>
        </translation>
    </message>
    <message>
        <source>Some annotations of this PDF are too long or too many; the notes show their first part.</source>
        <translation>Einige Anmerkungen dieses PDFs sind zu lang oder zu viele; die Notizen zeigen ihren ersten Teil.</translation>
    </message>
    <message>
        <source>No notes found in this PDF: write your own with Edit.</source>
        <translation>Keine Notizen in diesem PDF gefunden: schreiben Sie eigene mit Bearbeiten.</translation>
    </message>
    <message>
        <source>Notes: %1</source>
        <translation>Notizen: %1</translation>
    </message>
    <message>
        <source> (also found: %1; choose in View &gt; Notes)</source>
        <translation> (auch gefunden: %1; Auswahl unter Ansicht &gt; Notizen)</translation>
    </message>
</context>
<context>
    <name>NotesStore</name>
    <message>
        <source>it is larger than a notes file can be</source>
        <translation>sie ist größer, als eine Notizdatei sein kann</translation>
    </message>
    <message>
        <source>it belongs to another document</source>
        <translation>sie gehört zu einem anderen Dokument</translation>
    </message>
    <message>
        <source>The notes of the earlier version of this PDF (%1) cannot be used: %2.</source>
        <translation>Die Notizen der früheren Fassung dieses PDFs (%1) können nicht verwendet werden: %2.</translation>
    </message>
    <message>
        <source>The notes file %1 cannot be used: %2. It is left as it is, and notes written now are not saved.</source>
        <translation>Die Notizdatei %1 kann nicht verwendet werden: %2. Sie bleibt, wie sie ist, und jetzt geschriebene Notizen werden nicht gespeichert.</translation>
    </message>
    <message>
        <source>The notes file %1 cannot be used: %2. It is kept as %3, and notes written now go to a new file.</source>
        <translation>Die Notizdatei %1 kann nicht verwendet werden: %2. Sie wird als %3 aufbewahrt, und jetzt geschriebene Notizen kommen in eine neue Datei.</translation>
    </message>
    <message>
        <source>The notes could not be saved: the document is not known.</source>
        <translation>Die Notizen konnten nicht gespeichert werden: das Dokument ist nicht bekannt.</translation>
    </message>
    <message>
        <source>The notes could not be saved: the folder %1 cannot be made.</source>
        <translation>Die Notizen konnten nicht gespeichert werden: der Ordner %1 kann nicht angelegt werden.</translation>
    </message>
    <message>
        <source>The notes could not be saved: %1</source>
        <translation>Die Notizen konnten nicht gespeichert werden: %1</translation>
    </message>
    <message>
        <source>they belong to another document</source>
        <translation>sie gehören zu einem anderen Dokument</translation>
    </message>
    <message>
        <source>The notes in the package were not taken: %1.</source>
        <translation>Die Notizen im Paket wurden nicht übernommen: %1.</translation>
    </message>
</context>
</TS>
