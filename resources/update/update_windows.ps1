# Installs a verified KorlamiPDFpresenter update once the running application has quit, and puts the
# previous version back when anything goes wrong, so a working application always remains. The
# outcome is one line in result.txt, which the next start of the application reads and reports:
#   ok <version> | failed <version> <reason> | rolledback <version> <reason>
param(
    [Parameter(Mandatory = $true)] [int] $ProcId,
    [Parameter(Mandatory = $true)] [string] $InstallDir,
    [Parameter(Mandatory = $true)] [string] $Installer,
    [Parameter(Mandatory = $true)] [string] $Version,
    [Parameter(Mandatory = $true)] [string] $UpdatesDir
)

Set-StrictMode -Version Latest
$ErrorActionPreference = 'Stop'

$Executable = Join-Path $InstallDir 'bin\KorlamiPDFpresenter.exe'
$Backup = Join-Path $UpdatesDir 'backup'
$Marker = Join-Path $UpdatesDir 'started.ok'
$ResultFile = Join-Path $UpdatesDir 'result.txt'
$ResultTemp = Join-Path $UpdatesDir 'result.tmp'
$LogFile = Join-Path $UpdatesDir 'update.log'
$InstallerLog = Join-Path $UpdatesDir 'installer.log'
$QuitTimeoutMs = 120000
$InstallerTimeoutMs = 600000
$script:BackupComplete = $false

function Write-Log([string] $Text) {
    $line = (Get-Date -Format 'yyyy-MM-dd HH:mm:ss') + ' ' + $Text
    try { Add-Content -LiteralPath $LogFile -Value $line -Encoding UTF8 } catch { }
}

# Written without a byte order mark and moved into place in one step, so the application never reads
# half a line or a marker in front of the status.
function Write-Result([string] $Status, [string] $Reason = '') {
    $line = "$Status $Version"
    if ($Reason) { $line += " $Reason" }
    [System.IO.File]::WriteAllText($ResultTemp, $line + "`n", (New-Object System.Text.UTF8Encoding($false)))
    Move-Item -LiteralPath $ResultTemp -Destination $ResultFile -Force
}

function Start-Application {
    if (Test-Path -LiteralPath $Executable -PathType Leaf) {
        Start-Process -FilePath $Executable -WorkingDirectory (Split-Path -Parent $Executable) -PassThru
    }
}

# robocopy reports success with exit codes below 8.
function Invoke-Mirror([string] $From, [string] $To) {
    & robocopy $From $To /MIR /R:2 /W:1 /NFL /NDL /NJH /NJS /NP /NS /NC | Out-Null
    return ($LASTEXITCODE -lt 8)
}

# Nothing of the installation has changed yet.
function Stop-Update([string] $Reason) {
    Write-Log "FAILED: $Reason"
    if (Test-Path -LiteralPath $Backup) {
        Remove-Item -LiteralPath $Backup -Recurse -Force -ErrorAction SilentlyContinue
    }
    Write-Result 'failed' $Reason
    Start-Application | Out-Null
    exit 1
}

function Undo-Update([string] $Reason) {
    Write-Log "restoring the previous version: $Reason"
    if (Invoke-Mirror $Backup $InstallDir) {
        Write-Log 'ROLLED BACK'
        Write-Result 'rolledback' $Reason
    } else {
        Write-Log "ROLLBACK FAILED: the previous version stays in $Backup"
        Write-Result 'rolledback' "restoring failed; the previous version is in $Backup"
    }
    Start-Application | Out-Null
    exit 1
}

try {
    Remove-Item -LiteralPath $ResultFile -Force -ErrorAction SilentlyContinue
    Write-Log "update to ${Version}: waiting for process $ProcId"

    $running = Get-Process -Id $ProcId -ErrorAction SilentlyContinue
    if ($running -and -not $running.WaitForExit($QuitTimeoutMs)) {
        # The old application still runs: touch nothing and start nothing.
        Write-Log 'FAILED: the application did not quit'
        Write-Result 'failed' 'the application did not quit'
        exit 1
    }

    if (-not (Test-Path -LiteralPath $Installer -PathType Leaf)) { Stop-Update 'the installer is missing' }
    if (-not (Test-Path -LiteralPath $Executable -PathType Leaf)) { Stop-Update 'the installation was not found' }
    if (Test-Path -LiteralPath $Backup) { Remove-Item -LiteralPath $Backup -Recurse -Force }
    if (-not (Invoke-Mirror $InstallDir $Backup)) {
        Stop-Update 'the backup of the installed version failed (disk full or no permission)'
    }
    $script:BackupComplete = $true

    Write-Log 'running the installer'
    $setupArguments = @('/VERYSILENT', '/SUPPRESSMSGBOXES', '/NORESTART', '/NOCANCEL',
        "/DIR=`"$InstallDir`"", "/LOG=`"$InstallerLog`"")
    $setup = Start-Process -FilePath $Installer -ArgumentList $setupArguments -PassThru
    # Holding the handle keeps the exit code readable after the process ends.
    $null = $setup.Handle
    if (-not $setup.WaitForExit($InstallerTimeoutMs)) {
        try { $setup.Kill() } catch { }
        Undo-Update 'the installation took too long'
    }
    if ($setup.ExitCode -ne 0) { Undo-Update "the installer failed (code $($setup.ExitCode))" }
    if (-not (Test-Path -LiteralPath $Executable -PathType Leaf)) { Undo-Update 'the installed application is missing' }

    Remove-Item -LiteralPath $Marker -Force -ErrorAction SilentlyContinue
    Write-Log 'starting the new version'
    $app = Start-Application
    $healthSeconds = 45
    $configured = 0
    if ($env:KORLAMI_UPDATE_HEALTH_SECONDS -and [int]::TryParse($env:KORLAMI_UPDATE_HEALTH_SECONDS, [ref] $configured)) {
        $healthSeconds = $configured
    }
    # The new build writes its own compiled version; only exactly the installed version counts.
    $deadline = (Get-Date).AddSeconds($healthSeconds)
    $started = $false
    while (-not $started -and (Get-Date) -lt $deadline) {
        Start-Sleep -Milliseconds 500
        if (Test-Path -LiteralPath $Marker -PathType Leaf) {
            $first = Get-Content -LiteralPath $Marker -TotalCount 1 -ErrorAction SilentlyContinue
            if ($null -ne $first -and ([string] $first).Trim() -ceq $Version) { $started = $true }
        }
    }
    if (-not $started) {
        if ($app -and -not $app.HasExited) {
            try { $app.Kill() } catch { }
        }
        Start-Sleep -Seconds 1
        Undo-Update 'the new version did not start correctly'
    }

    Remove-Item -LiteralPath $Backup -Recurse -Force -ErrorAction SilentlyContinue
    Remove-Item -LiteralPath $Installer -Force -ErrorAction SilentlyContinue
    Write-Log "OK: updated to $Version"
    Write-Result 'ok'
    exit 0
} catch {
    $reason = "unexpected error: $($_.Exception.Message)"
    if ($script:BackupComplete) { Undo-Update $reason } else { Stop-Update $reason }
}
