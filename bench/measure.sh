# What the shell benchmarks share, sourced by them: the median and the quartiles of numbers on
# standard input, the CPU a process has run, every thread of it, in nanoseconds, a driver's JVM,
# and the timing of taps in a driver.
quartiles() { sort -n | awk '{ v[NR] = $1 } END { printf "%s-%s", v[int((NR + 3) / 4)], v[int((3 * NR + 3) / 4)] }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# The JVM that the driver started as process $1 runs, once it is up (up to 5 s); nothing if none.
driver_jvm() {
    local i jvm=""
    for (( i = 0; i < 500 && ${#jvm} == 0; ++i )); do
        jvm=$(pgrep -P "$1" java || true)
        [ -n "$jvm" ] || sleep 0.01
    done
    echo "$jvm"
}
process_cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f", s }'; }

# Times TAPS taps in a driver that reads commands from file descriptor TO and answers on FROM,
# its JVM being JAVA_PID: first the round trip of a "cputime" alone (CPU and wall), then each tap
# with its first frame, the 29 frames of its fade and scroll after it, and 30 frames untimed.
# Prints the medians "cpu wall fade" in nanoseconds: the tap and its frame (CPU of the whole
# process, and wall time until the frame is finished) and a fade frame's CPU, less the round trip.
#   time_taps TO FROM JAVA_PID TAPS
time_taps() {
    local to=$1 from=$2 java_pid=$3 count=$4 i line before after start trip wtrip
    local trips=() walls=() taps=() fades=()
    printf 'cputime\n' >&"$to"
    IFS= read -r line <&"$from"
    for (( i = 0; i < count; ++i )); do
        before=$(process_cpu_ns "$java_pid")
        start=$(date +%s%N)
        printf 'cputime\n' >&"$to"
        IFS= read -r line <&"$from"
        walls+=("$(( $(date +%s%N) - start ))")
        trips+=("$(( $(process_cpu_ns "$java_pid") - before ))")
    done
    trip=$(printf '%s\n' "${trips[@]}" | median | awk '{ printf "%.0f", $1 }')
    wtrip=$(printf '%s\n' "${walls[@]}" | median | awk '{ printf "%.0f", $1 }')
    walls=()
    for (( i = 0; i < count; ++i )); do
        before=$(process_cpu_ns "$java_pid")
        start=$(date +%s%N)
        printf 'touch 320 50\nframes 1\ncputime\n' >&"$to"
        IFS= read -r line <&"$from"
        walls+=("$(( $(date +%s%N) - start - wtrip ))")
        after=$(process_cpu_ns "$java_pid")
        taps+=("$(( after - before - trip ))")
        printf 'frames 29\ncputime\n' >&"$to"
        IFS= read -r line <&"$from"
        fades+=("$(( ($(process_cpu_ns "$java_pid") - after - trip) / 29 ))")
        printf 'frames 30\ncputime\n' >&"$to"
        IFS= read -r line <&"$from"
    done
    echo "$(printf '%s\n' "${taps[@]}" | median) $(printf '%s\n' "${walls[@]}" | median)" \
        "$(printf '%s\n' "${fades[@]}" | median)"
}
