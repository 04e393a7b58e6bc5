#!/bin/sh
# A scripted game run survives a reinstall: the first run fills the idle mine
# by video and collects it (1,000 gold, saved and copied to the cloud); the
# second run starts on a new, empty data folder beside the same platform
# folder and must show that gold on the title screen. A third run on another
# device's platform folder starts as a new player.
# Usage: reinstall_run.sh GAME WORK_DIR
set -eu
game=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
cd "$work"
ui=UIRoot_uipkg/Camera/UIParent
cat > play.txt <<SCRIPT
wait-until $ui/LoginUI/TL/jb/add 30
tap $ui/LoginUI/TL/jb/add
wait 1.5
tap $ui/WaKuangUI/info/b2/Button
wait 6.5
expect $ui/WaKuangUI/info/Label 1000/1000
tap $ui/WaKuangUI/B/info/Sprite2/Button
wait 3
expect $ui/LoginUI/TL/jb/Label 1,000
wait 2
SCRIPT
cat > back.txt <<SCRIPT
wait-until $ui/LoginUI/TL/jb/add 30
wait 1
expect $ui/LoginUI/TL/jb/Label 1,000
screenshot reinstalled.png
SCRIPT
cat > other.txt <<SCRIPT
wait-until $ui/LoginUI/TL/jb/add 30
wait 1
expect $ui/LoginUI/TL/jb/Label 0
SCRIPT
"$game" --headless --platform-dir device --data-dir first --script play.txt --log-file first.log
"$game" --headless --platform-dir device --data-dir second --script back.txt --log-file second.log
grep -q "Restore Use, saveName: VeskCloudSaveIDgamedata21_" second.log
"$game" --headless --platform-dir other-device --data-dir third --script other.txt --log-file third.log
test -s reinstalled.png
