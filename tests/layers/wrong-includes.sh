#!/bin/bash
# Builds small trees, one include each, and runs the layer check on them: includes downwards and
# within a layer pass, includes upwards fail and are named in the report.
#   wrong-includes.sh CHECK_SCRIPT WORK_DIR
set -uo pipefail
check=$1
work=$2
failures=0

# case <expected exit status> <including file> <include line> <included file>
case_of() {
    local expected=$1 from=$2 include=$3 to=$4
    local tree="$work/case$((++count))"
    rm -rf "$tree"
    mkdir -p "$tree/$(dirname "$from")" "$tree/$(dirname "$to")"
    printf '#pragma once\n' > "$tree/$to"
    printf '#include "%s"\n' "$include" > "$tree/$from"
    local report status
    report=$("$check" "$tree" 2>&1)
    status=$?
    if [ "$status" -ne "$expected" ]; then
        echo "FAIL: $from including \"$include\" exits $status, expected $expected: $report"
        failures=$((failures + 1))
    elif [ "$expected" -ne 0 ] && ! grep -q "$from: includes \"$include\"" <<<"$report"; then
        echo "FAIL: the report does not name $from and \"$include\": $report"
        failures=$((failures + 1))
    fi
}

count=0
case_of 0 Classes/story/A.cpp engine/base/Ref.h engine/base/Ref.h
case_of 0 Classes/story/A.cpp host/HostBridge.h Classes/host/HostBridge.h
case_of 0 engine/scene/Node.cpp engine/runtime/Action.h engine/runtime/Action.h
case_of 0 desktop/Entry.cpp android/HostClass.h android/HostClass.h
case_of 0 engine/render/A.cpp B.h engine/render/B.h
case_of 1 engine/base/Log.cpp story/CScenarioCsv.h Classes/story/CScenarioCsv.h
case_of 1 engine/render/A.cpp engine/platform/Window.h engine/platform/Window.h
case_of 1 Classes/story/A.cpp android/HostClass.h android/HostClass.h
case_of 1 Classes/screens/A.cpp desktop/DriverDump.h desktop/DriverDump.h
case_of 1 Classes/text/A.cpp screens/GameSceneLayer.h Classes/screens/GameSceneLayer.h
case_of 1 android/Glue.cpp desktop/DriverDump.h desktop/DriverDump.h
case_of 1 engine/render/A.cpp ../../Classes/ui/B.h Classes/ui/B.h

echo "$count cases, $failures failed"
[ "$failures" -eq 0 ]
