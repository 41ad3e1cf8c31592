#!/bin/sh
# Runs the macOS update helper on this machine with stand-ins for the macOS tools on PATH (hdiutil,
# ditto, codesign, PlistBuddy, open) and for mv and sleep, so that failures can be provoked and the
# helper's half-second polls take a hundredth of a second. Application bundles are small folders
# whose executable is a shell script that records its start and may write the start marker.
#   test_helper_macos.sh <path of update_macos.sh>
set -u
helper=$1
real_sleep=$(command -v sleep)
real_mv=$(command -v mv)
root=$(mktemp -d)
stubs=$root/stubs
pids=$root/pids
mkdir -p "$stubs"
: >"$pids"
passed=0
failed=0

stop_started_apps() {
    while read -r pid; do
        kill -KILL "$pid" 2>/dev/null
    done <"$pids"
    : >"$pids"
}
trap 'stop_started_apps; rm -rf "$root"' EXIT

stub() {
    printf '#!/bin/sh\n%s\n' "$2" >"$stubs/$1"
    chmod +x "$stubs/$1"
}

stub hdiutil '
echo "hdiutil $*" >>"$STUB_LOG"
case "$1" in
attach)
    shift
    while [ $# -gt 0 ]; do
        case "$1" in
        -mountpoint) mountpoint=$2; shift 2 ;;
        -*) shift ;;
        *) image=$1; shift ;;
        esac
    done
    [ -d "$image" ] || exit 1
    cp -R "$image"/. "$mountpoint"/ ;;
detach)
    find "$2" -mindepth 1 -delete ;;
esac'
stub ditto 'cp -R "$1" "$2"'
stub codesign '
for argument; do app=$argument; done
case "$1" in
-dv)
    if [ -f "$app/Contents/team" ]; then echo "TeamIdentifier=$(cat "$app/Contents/team")" >&2
    else echo "TeamIdentifier=not set" >&2; fi ;;
--verify)
    [ ! -f "$app/Contents/badsignature" ] ;;
esac'
stub PlistBuddy 'sed -n "s/^CFBundleShortVersionString=//p" "$3"'
stub open 'echo "open $1" >>"$STUB_LOG"; "$1/Contents/MacOS/KorlamiPDFpresenter" </dev/null >/dev/null 2>&1 &'
stub other-opener 'echo "other-opener $1" >>"$STUB_LOG"; "$1/Contents/MacOS/KorlamiPDFpresenter" </dev/null >/dev/null 2>&1 &'
stub mv "[ \"\$1\" = \"\${STUB_MV_FAIL:-}\" ] && exit 1; exec $real_mv \"\$@\""
stub sleep "exec $real_sleep 0.01"
PATH=$stubs:$PATH
export PATH

# make_bundle <path> <name> <short version> [<marker text>]: a bundle whose executable records
# "<name> started" and writes the marker text (when given) into the updates folder.
make_bundle() {
    mkdir -p "$1/Contents/MacOS"
    echo "CFBundleShortVersionString=$3" >"$1/Contents/Info.plist"
    echo "$2" >"$1/Contents/name"
    cat >"$1/Contents/MacOS/KorlamiPDFpresenter" <<EOF
#!/bin/sh
echo \$\$ >>"$pids"
echo "$2 started" >>"$case_dir/started"
[ -n "${4:-}" ] && printf '%s\n' "${4:-}" >"$case_dir/updates/started.ok"
while :; do $real_sleep 1; done
EOF
    chmod +x "$1/Contents/MacOS/KorlamiPDFpresenter"
}

new_case() {
    case_name=$1
    case_dir=$root/$(echo "$1" | tr -c 'A-Za-z0-9\n' '_')
    mkdir -p "$case_dir/Applications" "$case_dir/updates" "$case_dir/image"
    : >"$case_dir/started"
    STUB_LOG=$case_dir/tools.log
    : >"$STUB_LOG"
    export STUB_LOG
    installed=$case_dir/Applications/KorlamiPDFpresenter.app
    staged=$case_dir/staged.app
    backup=$case_dir/Applications/.KorlamiPDFpresenter.backup.app
    updates=$case_dir/updates
}

expect() {
    if eval "$2"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL: $case_name: $1"
    fi
}

# A process that ended, even if nobody has reaped it yet.
gone() { ! kill -0 "$1" 2>/dev/null || grep -q '^State:.*Z' "/proc/$1/status" 2>/dev/null; }
name_of() { cat "$1/Contents/name" 2>/dev/null; }
result() { cat "$updates/result.txt" 2>/dev/null; }
logged() { grep -qxE "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} $1" "$updates/update.log"; }

# ---- prepare ----

# prepare_case <name> <version> <bundle version> <installed team> <new team> <image: good|none|noexe|badsig|missing> <expected reason, empty for success>
prepare_case() {
    new_case "prepare: $1"
    reason=$7
    make_bundle "$installed" old 1.0
    [ -n "$4" ] && echo "$4" >"$installed/Contents/team"
    case "$6" in
    missing) rm -rf "$case_dir/image" ;;
    none) ;;
    *)
        make_bundle "$case_dir/image/KorlamiPDFpresenter.app" new "$3"
        [ -n "$5" ] && echo "$5" >"$case_dir/image/KorlamiPDFpresenter.app/Contents/team"
        [ "$6" = noexe ] && rm "$case_dir/image/KorlamiPDFpresenter.app/Contents/MacOS/KorlamiPDFpresenter"
        [ "$6" = badsig ] && touch "$case_dir/image/KorlamiPDFpresenter.app/Contents/badsignature"
        ;;
    esac
    sh "$helper" prepare "$case_dir/image" "$installed" "$staged" "$2" 2>"$case_dir/stderr"
    status=$?
    if [ -z "$7" ]; then
        expect "succeeds" '[ $status = 0 ]'
        expect "the staged bundle is the new one" '[ "$(name_of "$staged")" = new ]'
    else
        expect "fails with status 1" '[ $status = 1 ]'
        expect "says why: $7" 'grep -qxF "$reason" "$case_dir/stderr"'
        expect "leaves no staged copy" '[ ! -e "$staged" ]'
    fi
    expect "leaves the installed bundle alone" '[ "$(name_of "$installed")" = old ]'
    expect "starts nothing" '[ ! -s "$case_dir/started" ]'
    if [ "$6" != missing ]; then
        mountpoint=$(sed -n 's/^hdiutil attach .*-mountpoint \([^ ]*\) .*/\1/p' "$STUB_LOG")
        expect "mounts read-only without browsing, verification or opening below /tmp" \
            'grep -q "^hdiutil attach -readonly -nobrowse -noverify -noautoopen -mountpoint /tmp/korlami-update\." "$STUB_LOG"'
        expect "unmounts and removes the mount folder" '[ -n "$mountpoint" ] && [ ! -e "$mountpoint" ] && grep -q "^hdiutil detach $mountpoint" "$STUB_LOG"'
    fi
}

prepare_case "a signed update of the same team" 1.2 1.2 TEAM1 TEAM1 good ""
prepare_case "an unsigned installation" 1.2 1.2 "" "" good ""
prepare_case "1.0 accepts a bundle of 1.0.0" 1.0 1.0.0 "" "" good ""
prepare_case "1.0.0 refuses a bundle of 1.0" 1.0.0 1.0 "" "" good "the new application is version 1.0, not 1.0.0"
prepare_case "another version" 1.2 1.3 "" "" good "the new application is version 1.3, not 1.2"
prepare_case "an image that cannot be mounted" 1.2 1.2 "" "" missing "the disk image cannot be opened"
prepare_case "an image without the bundle" 1.2 1.2 "" "" none "the disk image holds no KorlamiPDFpresenter.app"
prepare_case "a bundle without executable" 1.2 1.2 "" "" noexe "the new application has no executable"
prepare_case "a broken signature" 1.2 1.2 TEAM1 TEAM1 badsig "the new application's signature is not valid"
prepare_case "another team" 1.2 1.2 TEAM1 TEAM2 good "the new application is signed by another team"
prepare_case "an unsigned update of a signed installation" 1.2 1.2 TEAM1 "" good "the new application is signed by another team"

new_case "prepare: three arguments"
sh "$helper" prepare "$case_dir/image" "$installed" "$staged" 2>"$case_dir/stderr"
status=$?
expect "exits with 2" '[ $status = 2 ]'
expect "prints the usage" 'grep -q "^usage:" "$case_dir/stderr"'

# ---- apply ----

# apply_case <name> <version> <marker the new version writes> <process: gone|running> <staged: yes|no> <mv that fails: ""|installed|staged|backup> <opener: ""|other>
apply_case() {
    new_case "apply: $1"
    version=$2
    make_bundle "$installed" old 1.0 1.0
    [ "$5" = yes ] && make_bundle "$staged" new "$2" "$3"
    touch "$updates/KorlamiPDFpresenter-$2.dmg"
    echo "stale result" >"$updates/result.txt"
    if [ "$4" = running ]; then
        "$real_sleep" 60 &
        application=$!
    else
        sh -c 'exit 0' &
        application=$!
        wait "$application"
    fi
    fail_mv=""
    case "$6" in
    installed) fail_mv=$installed ;;
    staged) fail_mv=$staged ;;
    backup) fail_mv=$backup ;;
    esac
    opener=""
    [ "$7" = other ] && opener=other-opener
    STUB_MV_FAIL=$fail_mv KORLAMI_UPDATE_OPEN=$opener KORLAMI_UPDATE_HEALTH_SECONDS=40 \
        sh "$helper" apply "$application" "$installed" "$staged" "$2" "$updates" 2>"$case_dir/stderr"
    status=$?
    [ "$4" = running ] && kill "$application"
    expect "logs the start" 'logged "update to $version: waiting for process $application"'
}

apply_case "a new version that starts" 1.2 1.2 gone yes "" other
expect "exits with 0" '[ $status = 0 ]'
expect "reports ok" '[ "$(result)" = "ok 1.2" ]'
expect "the new bundle is installed" '[ "$(name_of "$installed")" = new ]'
expect "opens it with the opener named by KORLAMI_UPDATE_OPEN" 'grep -qx "other-opener $installed" "$STUB_LOG"'
expect "keeps no backup or staged copy" '[ ! -e "$backup" ] && [ ! -e "$staged" ]'
expect "deletes the disk images" '[ ! -e "$updates/KorlamiPDFpresenter-1.2.dmg" ]'
expect "logs the new start and the success" 'logged "starting the new version" && logged "OK: updated to 1.2"'
expect "leaves no result being written" '[ ! -e "$updates/result.tmp" ]'
stop_started_apps

apply_case "a new version that never writes the marker" 1.2 "" gone yes "" ""
expect "exits with 1" '[ $status = 1 ]'
expect "reports the rollback" '[ "$(result)" = "rolledback 1.2 the new version did not start correctly" ]'
expect "puts the previous bundle back" '[ "$(name_of "$installed")" = old ] && [ ! -e "$backup" ]'
expect "stops the new version and starts the previous one" '[ "$(cat "$case_dir/started")" = "new started
old started" ]'
expect "the new version's process is stopped" 'gone "$(head -n 1 "$pids")"'
expect "logs the rollback" 'logged "restoring the previous version: the new version did not start correctly" && logged "ROLLED BACK"'
stop_started_apps

apply_case "a build of 1.0 for an update to 1.0.0" 1.0.0 1.0 gone yes "" ""
expect "rolls back" '[ "$(result)" = "rolledback 1.0.0 the new version did not start correctly" ] && [ "$(name_of "$installed")" = old ]'
stop_started_apps

apply_case "an application that does not quit" 1.2 1.2 running yes "" ""
expect "exits with 1" '[ $status = 1 ]'
expect "reports it" '[ "$(result)" = "failed 1.2 the application did not quit" ]'
expect "touches nothing and starts nothing" '[ "$(name_of "$installed")" = old ] && [ -d "$staged" ] && [ ! -s "$case_dir/started" ]'
expect "logs the failure" 'logged "FAILED: the application did not quit"'

apply_case "no prepared bundle" 1.2 1.2 gone no "" ""
expect "reports it" '[ "$(result)" = "failed 1.2 the prepared application is missing" ]'
expect "starts the installed version" '[ "$(name_of "$installed")" = old ] && [ "$(cat "$case_dir/started")" = "old started" ]'
stop_started_apps

apply_case "an installed bundle that cannot be moved" 1.2 1.2 gone yes installed ""
expect "reports it" '[ "$(result)" = "failed 1.2 the installed application cannot be moved aside" ]'
expect "starts the installed version" '[ "$(name_of "$installed")" = old ] && [ "$(cat "$case_dir/started")" = "old started" ]'
stop_started_apps

apply_case "a new bundle that cannot be put in place" 1.2 1.2 gone yes staged ""
expect "reports it" '[ "$(result)" = "failed 1.2 the new application cannot be put in place" ]'
expect "moves the installed bundle back and starts it" '[ "$(name_of "$installed")" = old ] && [ ! -e "$backup" ] && [ "$(cat "$case_dir/started")" = "old started" ]'
stop_started_apps

apply_case "a rollback that cannot restore" 1.2 "" gone yes backup ""
expect "says where the previous version is" '[ "$(result)" = "rolledback 1.2 restoring failed; the previous version is in $backup" ]'
expect "keeps the previous version there" '[ "$(name_of "$backup")" = old ]'
expect "logs it" 'logged "ROLLBACK FAILED: the previous version stays in $backup"'
stop_started_apps

new_case "apply: four arguments"
sh "$helper" apply 1 "$installed" "$staged" 1.2 2>"$case_dir/stderr"
status=$?
expect "exits with 2" '[ $status = 2 ]'
expect "prints the usage" 'grep -q "^usage:" "$case_dir/stderr"'

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
