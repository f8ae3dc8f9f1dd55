#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks in Release, runs them and prints one table:
# every figure beside its target and whether it is met. Each timing is a median over several
# runs (BENCH_RUNS, 3 by default); each comparison is a ratio of two figures taken in the same
# run. The logs of every run are kept in build-bench/bench-logs, and the table in
# build-bench/bench-table.md.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
velko_install "${VELKO_RUN_PACKAGES[@]}" "${VELKO_BENCH_PACKAGES[@]}"

runs=${BENCH_RUNS:-3}
build=build-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELKO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target bench_wait bench_reader bench_files bench_startup \
    bench_speech bench_export
bin=$build/bench
logs=$build/bench-logs
rm -rf "$logs"
mkdir -p "$logs"

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
load_peak=0
started=$(date +%s)

# run NAME ARGS...: one run of a benchmark program, its output kept in $logs/NAME.N.txt.
declare -A count=()
run() {
    local name=$1
    shift
    local n=$((${count[$name]:-0} + 1))
    count[$name]=$n
    echo "-- $name run $n: $*" >&2
    "$@" >"$logs/$name.$n.txt" 2>"$logs/$name.$n.err" || {
        echo "$name failed; its messages:" >&2
        cat "$logs/$name.$n.err" >&2
        exit 1
    }
    # Other work on the machine shows in every timing: the busiest moment is reported.
    load_peak=$(awk -v p="$load_peak" '{ print ($1 > p) ? $1 : p }' /proc/loadavg)
}

# median: the median of the numbers on standard input, one a line.
median() {
    sort -g | awk '{ v[NR] = $1 } END {
        if (NR == 0) { print "nan"; exit }
        print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# each NAME AWK-PROGRAM: the AWK program's output over every run's log of NAME, one line a run.
each() {
    local f
    for f in "$logs/$1".*.txt; do awk "$2" "$f"; done
}

# The programs take turns, so that a busier stretch of the machine falls on each of them.
for ((i = 1; i <= runs; i++)); do
    run wait "$bin/bench_wait"
    run files "$bin/bench_files"
    run reader "$bin/bench_reader"
done
run startup "$bin/bench_startup" $((runs * 5))
run speech "$bin/bench_speech" "$runs"
run export "$bin/bench_export" "$runs"

# "@ key value" lines of the one-run programs.
fig() { awk -v k="$2" '$1 == "@" && $2 == k { print $3 }' "$logs/$1.1.txt"; }
# yes when the awk condition holds for the given numbers, else no.
check() { awk "BEGIN { print ($1) ? \"yes\" : \"**no**\" }"; }

wait_pct=$(each wait 'match($0, /fraction=[0-9.]+/) { print substr($0, RSTART + 9, RLENGTH - 9) }' | median)

# Reader: size, units, total, synthesizer, own, own cpu, floor, total minus floor (µs per unit).
reader_col() { each reader "\$1 == \"$1\" { v = \$$2; sub(/us\$/, \"\", v); print v }" | median; }
declare -A r_total r_floor r_above r_own
for s in 10KB 1024KB 10240KB; do
    r_total[$s]=$(reader_col "$s" 3)
    r_own[$s]=$(reader_col "$s" 5)
    r_floor[$s]=$(reader_col "$s" 7)
    r_above[$s]=$(reader_col "$s" 8)
done
r_ratio=$(awk -v a="${r_own[10240KB]}" -v b="${r_own[10KB]}" 'BEGIN { printf "%.2f", a / b }')
r_cpu_ratio=$(each reader '/^own processor time per unit/ { print $NF }' | median)

# Files: the presses of the 1 GiB run come before the 20 KB run's heading.
files_press() {
    each files "/^-- 20 KB/ { small = 1 } \$1 == \"press\" && \$2 == \"$2\" && small == $1 {
        match(\$0, /handler=[0-9.]+/); print substr(\$0, RSTART + 8, RLENGTH - 8); exit }" | median
}
f_big_file=$(files_press 0 File)
f_big_next=$(each files 'match($0, /^deep Next: median=[0-9.]+/) { print substr($0, 19, RLENGTH - 18) }' | median)
f_small_file=$(files_press 1 File)
f_small_next=$(files_press 1 Next)
f_peak() {
    each files "match(\$0, /$1 [0-9]+ KB/) { split(substr(\$0, RSTART, RLENGTH), w, \" \"); print w[$2] }" | median
}
f_big_peak=$(f_peak "1 GiB file" 4)
f_small_peak=$(f_peak "20 KB file" 4)
f_extra=$(awk -v a="$f_big_peak" -v b="$f_small_peak" 'BEGIN { print a - b }')

# Every figure must have been read from the logs, or the table would judge an empty value.
for value in "$wait_pct" "$r_ratio" "$r_cpu_ratio" "$f_big_file" "$f_big_next" "$f_small_file" "$f_small_next" \
    "$f_big_peak" "$f_small_peak" "${r_total[@]}" "${r_own[@]}" "${r_floor[@]}" "${r_above[@]}" \
    "$(fig startup startup.ratio)" "$(fig startup startup.label_ratio)" \
    "$(fig speech speech.velko_loop)" "$(fig speech speech.added_ms)" \
    "$(fig export export.wav_x)" "$(fig export export.flac_x)" "$(fig export export.mp3_x)" \
    "$(fig export export.ogg_x)" "$(fig export export.opus_x)" "$(fig export export.espeak_w_x)" \
    "$(fig export export.peak_above_tiny_kb)" "$(fig export export.start_voice_ms)"; do
    if ! [[ $value =~ ^-?[0-9]+(\.[0-9]+)?$ ]]; then
        echo "A figure could not be read from the logs in $logs (read: '$value')." >&2
        exit 1
    fi
done

ms() { awk -v v="$1" 'BEGIN { printf "%.2f ms", v / 1000 }'; }
mb() { awk -v v="$1" 'BEGIN { printf "%.1f MB", v / 1024 }'; }

elapsed=$(($(date +%s) - started))
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
{
    echo "| # | Figure | Measured | Beside it, same run | Target | Met |"
    echo "|---|---|---|---|---|---|"
    echo "| 1 | CPU while waiting 3 s for the synthesizer | ${wait_pct} % of the wall time | | < 1 % | $(check "$wait_pct < 1") |"
    for s in 10KB 1024KB 10240KB; do
        label=${s/1024KB/1 MB}
        label=${label/10240KB/10 MB}
        label=${label/10KB/10 KB}
        echo "| 2 | Screen reader, ${label} of text: time per unit | $(ms "${r_total[$s]}"), $(ms "${r_above[$s]}") above the floor | floor (bare start and wait of the stand-in) $(ms "${r_floor[$s]}") | <= 1 ms above the floor | $(check "${r_above[$s]} <= 1000") |"
    done
    echo "| 2 | Screen reader, own time per unit, 10 MB / 10 KB | ${r_ratio} | own time $(ms "${r_own[10240KB]}") at 10 MB, $(ms "${r_own[10KB]}") at 10 KB; own processor time ratio ${r_cpu_ratio} | <= 1.5 | $(check "$r_ratio <= 1.5") |"
    echo "| 3 | Start-up to window shown (offscreen) | $(fig startup startup.velko_ms) ms; ratio $(fig startup startup.ratio) | bare Qt window $(fig startup startup.bare_ms) ms | ratio <= 1.5 | $(check "$(fig startup startup.ratio) <= 1.5") |"
    echo "| 3 | Start-up beside a bare window with one line of text | ratio $(fig startup startup.label_ratio) | that window $(fig startup startup.label_ms) ms | | |"
    echo "| 4 | File and Next, 1 GB file: time per chunk | File ${f_big_file} ms, Next ${f_big_next} ms | 20 KB file: File ${f_small_file} ms, Next ${f_small_next} ms | <= 5 ms | $(check "$f_big_file <= 5 && $f_big_next <= 5") |"
    echo "| 4 | File and Next, 1 GB file: peak memory | $(mb "$f_big_peak"), ${f_extra} KB more | 20 KB file $(mb "$f_small_peak") | <= 5 MB more | $(check "$f_extra <= 5120") |"
    echo "| 5 | Real speech, $(fig speech speech.sentences) sentences ($(fig speech speech.audio_s) s of speech): VELKO | $(fig speech speech.velko_s) s; VELKO / loop $(fig speech speech.velko_loop) | loop of espeak-ng per sentence $(fig speech speech.loop_s) s; espeak-ng -f $(fig speech speech.whole_s) s | VELKO / loop <= 1.02 | $(check "$(fig speech speech.velko_loop) <= 1.02") |"
    echo "| 5 | Real speech: time VELKO adds per sentence over the loop | $(fig speech speech.added_ms) ms | VELKO / -f $(fig speech speech.velko_whole); loop / -f $(fig speech speech.loop_whole) | | |"
    ew=$(fig export export.espeak_w_x)
    for f in wav:WAV:100 flac:FLAC:100 mp3:MP3:30 ogg:Ogg_Vorbis:30 opus:Opus:0; do
        IFS=: read -r key label target <<<"$f"
        x=$(fig export "export.${key}_x")
        if [ "$target" -gt 0 ]; then goal=">= ${target}x"; met=$(check "$x >= $target"); else goal=""; met=""; fi
        echo "| 6 | Save speech, $(fig export export.sentences) Esperanto sentences ($(fig export export.speech_s) s of speech) to ${label//_/ } | ${x}x real time ($(fig export "export.${key}_s") s) | espeak-ng -w on the same text as one file: ${ew}x ($(fig export export.espeak_w_s) s) | ${goal} | ${met} |"
    done
    echo "| 6 | Save speech: where the time goes | WAV takes $(fig export export.wav_over_espeak_w) times espeak-ng -w | one synthesizer process started $(fig export export.start_ms) ms, with its voice loaded $(fig export export.start_voice_ms) ms, once per piece; one synthesizer at a time $(fig export export.wav_jobs1_s) s | | |"
    echo "| 6 | Save speech: peak memory above a one-sentence save | $(mb "$(fig export export.peak_above_tiny_kb)") | one sentence $(mb "$(fig export export.tiny_peak_kb)"), the largest save $(mb "$(fig export export.peak_kb)") | <= 50 MB | $(check "$(fig export export.peak_above_tiny_kb) <= 51200") |"
    echo
    echo "Medians of $runs runs (start-up: $((runs * 5)) starts of each; real speech: $runs rounds)." \
        "$(nproc) cores; load average $load_before before, $load_after after, 1-minute load up to" \
        "$load_peak after a program; ${elapsed} s in all."
} | tee "$build/bench-table.md"
