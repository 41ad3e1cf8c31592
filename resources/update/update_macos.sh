#!/bin/sh
# Installs a verified KorlamiPDFpresenter update on macOS from its disk image, with rollback, so a
# working application always remains. Same protocol as the Windows helper: one result line in
# result.txt ("ok <version>", "failed <version> <reason>", "rolledback <version> <reason>"), log
# lines in update.log and the start marker started.ok that the new version writes.
#
#   update_macos.sh prepare <disk image> <installed app> <staged app> <version>
#   update_macos.sh apply <process id> <installed app> <staged app> <version> <updates folder>

usage() {
    echo "usage: $0 prepare <disk image> <installed app> <staged app> <version>" >&2
    echo "       $0 apply <process id> <installed app> <staged app> <version> <updates folder>" >&2
    exit 2
}

plist_buddy() {
    if command -v PlistBuddy >/dev/null 2>&1; then
        PlistBuddy "$@"
    else
        /usr/libexec/PlistBuddy "$@"
    fi
}

# codesign prints the details, among them "TeamIdentifier=...", on standard error.
team_of() {
    codesign -dv "$1" 2>&1 | sed -n 's/^TeamIdentifier=//p' | head -n 1
}

# ---- prepare: check the new bundle from the disk image; nothing installed is touched ----

refuse() {
    rm -rf "$staged"
    echo "$1" >&2
    exit 1
}

prepare() {
    image=$1
    installed=$2
    staged=$3
    version=$4

    rm -rf "$staged"
    mountpoint=$(mktemp -d /tmp/korlami-update.XXXXXX) || refuse "no temporary folder for the disk image"
    if ! hdiutil attach -readonly -nobrowse -noverify -noautoopen -mountpoint "$mountpoint" "$image" >/dev/null; then
        rmdir "$mountpoint"
        refuse "the disk image cannot be opened"
    fi
    copied=0
    if [ -d "$mountpoint/KorlamiPDFpresenter.app" ]; then
        ditto "$mountpoint/KorlamiPDFpresenter.app" "$staged" && copied=1
        found=1
    else
        found=0
    fi
    hdiutil detach "$mountpoint" -quiet >/dev/null 2>&1 || hdiutil detach "$mountpoint" -force >/dev/null 2>&1
    rmdir "$mountpoint" 2>/dev/null
    [ "$found" = 1 ] || refuse "the disk image holds no KorlamiPDFpresenter.app"
    [ "$copied" = 1 ] || refuse "the application cannot be copied from the disk image"

    [ -f "$staged/Contents/MacOS/KorlamiPDFpresenter" ] || refuse "the new application has no executable"
    bundled=$(plist_buddy -c "Print :CFBundleShortVersionString" "$staged/Contents/Info.plist" 2>/dev/null)
    if [ "$bundled" != "$version" ] && [ "$bundled" != "$version.0" ]; then
        refuse "the new application is version $bundled, not $version"
    fi

    team=$(team_of "$installed")
    if [ -n "$team" ] && [ "$team" != "not set" ]; then
        codesign --verify --deep --strict "$staged" >/dev/null 2>&1 || refuse "the new application's signature is not valid"
        [ "$(team_of "$staged")" = "$team" ] || refuse "the new application is signed by another team"
    fi
    exit 0
}

# ---- apply: swap the bundles once the application has quit, and check that the new one starts ----

log() {
    echo "$(date '+%Y-%m-%d %H:%M:%S') $1" >>"$updates/update.log"
}

# Written aside and moved into place in one step, so a half line is never read.
write_result() {
    if [ -n "$2" ]; then
        printf '%s %s %s\n' "$1" "$version" "$2" >"$updates/result.tmp"
    else
        printf '%s %s\n' "$1" "$version" >"$updates/result.tmp"
    fi
    mv -f "$updates/result.tmp" "$updates/result.txt"
}

open_bundle() {
    [ -d "$1" ] || return 0
    if [ -n "$KORLAMI_UPDATE_OPEN" ]; then
        "$KORLAMI_UPDATE_OPEN" "$1"
    else
        open "$1"
    fi
}

# Nothing of the installation has changed.
abort() {
    log "FAILED: $1"
    write_result failed "$1"
    open_bundle "$installed"
    exit 1
}

stop_new_version() {
    pids=$(pgrep -f "$installed/Contents/MacOS/KorlamiPDFpresenter")
    [ -n "$pids" ] || return 0
    kill -TERM $pids 2>/dev/null
    sleep 1
    kill -KILL $pids 2>/dev/null
}

roll_back() {
    log "restoring the previous version: $1"
    stop_new_version
    rm -rf "$installed"
    if mv "$backup" "$installed"; then
        log "ROLLED BACK"
        write_result rolledback "$1"
    else
        log "ROLLBACK FAILED: the previous version stays in $backup"
        write_result rolledback "restoring failed; the previous version is in $backup"
    fi
    open_bundle "$installed"
    exit 1
}

marker_shows_version() {
    [ -f "$updates/started.ok" ] || return 1
    [ "$(head -n 1 "$updates/started.ok" | tr -d ' \t\r\n')" = "$version" ]
}

apply() {
    pid=$1
    installed=$2
    staged=$3
    version=$4
    updates=$5
    backup="$(dirname "$installed")/.KorlamiPDFpresenter.backup.app"

    rm -f "$updates/result.txt"
    log "update to $version: waiting for process $pid"
    polls=0
    while kill -0 "$pid" 2>/dev/null; do
        polls=$((polls + 1))
        if [ "$polls" -gt 120 ]; then
            # The old application still runs: touch nothing and start nothing.
            log "FAILED: the application did not quit"
            write_result failed "the application did not quit"
            exit 1
        fi
        sleep 0.5
    done

    [ -d "$staged" ] || abort "the prepared application is missing"
    rm -rf "$backup"
    mv "$installed" "$backup" || abort "the installed application cannot be moved aside"
    if ! mv "$staged" "$installed"; then
        mv "$backup" "$installed"
        abort "the new application cannot be put in place"
    fi

    rm -f "$updates/started.ok"
    log "starting the new version"
    open_bundle "$installed"
    seconds=${KORLAMI_UPDATE_HEALTH_SECONDS:-45}
    case "$seconds" in
    '' | *[!0-9]*) seconds=45 ;;
    esac
    polls=$((seconds * 2))
    while [ "$polls" -gt 0 ]; do
        if marker_shows_version; then
            rm -rf "$backup" "$staged"
            rm -f "$updates"/*.dmg
            log "OK: updated to $version"
            write_result ok
            exit 0
        fi
        polls=$((polls - 1))
        sleep 0.5
    done
    roll_back "the new version did not start correctly"
}

case "$1" in
prepare)
    [ $# -eq 5 ] || usage
    shift
    prepare "$@"
    ;;
apply)
    [ $# -eq 6 ] || usage
    shift
    apply "$@"
    ;;
*)
    usage
    ;;
esac
