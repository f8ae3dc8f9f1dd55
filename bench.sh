#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks in Release, runs them and prints one table:
# every figure beside its target and whether it is met; then the latency figures, each beside
# what it is compared with in the same run. Each program takes its own medians over BENCH_RUNS
# rounds (3 by default), its candidates taking turns, and prints its figures as "@ key value"
# lines; every ratio and difference in the table is one a program printed, taken from figures of
# its own run. Only those lines are read, and no table is printed while one is missing. The logs
# of every run are kept in build-bench/bench-logs, and the table in build-bench/bench-table.md.
# BENCH_ONLY="latency export" runs only the programs named, keeping the other logs of the last run.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
velko_install "${VELKO_RUN_PACKAGES[@]}" "${VELKO_BENCH_PACKAGES[@]}"

runs=${BENCH_RUNS:-3}
build=build-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELKO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target bench_wait bench_reader bench_files bench_startup \
    bench_speech bench_latency bench_export bench_player bench_chaptermarks bench_rules \
    bench_documents
bin=$build/bench
logs=$build/bench-logs
only=${BENCH_ONLY:-}
[ -n "$only" ] || rm -rf "$logs"
mkdir -p "$logs"

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
load_peak=0
started=$(date +%s)

# run NAME ARGS...: one run of a benchmark program, its output kept in $logs/NAME.txt.
run() {
    local name=$1
    shift
    if [ -n "$only" ] && [[ " $only " != *" $name "* ]]; then
        [ -s "$logs/$name.txt" ] || { echo "no log of $name from an earlier run" >&2; exit 1; }
        return 0
    fi
    echo "-- $name: $*" >&2
    "$@" >"$logs/$name.txt" 2>"$logs/$name.err" || {
        echo "$name failed; its messages:" >&2
        cat "$logs/$name.err" >&2
        exit 1
    }
    # Other work on the machine shows in every timing: the busiest moment is reported.
    load_peak=$(awk -v p="$load_peak" '{ print ($1 > p) ? $1 : p }' /proc/loadavg)
}

# An X server of the benchmark's own for the reader on a real display (no window manager: nothing
# there needs one), ended with this script.
xvfb_pid=
stop_xvfb() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=
    fi
}
trap stop_xvfb EXIT
start_xvfb() {
    # Xvfb picks a free display number and writes it to the file once it is ready.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$logs/xvfb.display" \
        2>"$logs/xvfb.err" &
    xvfb_pid=$!
    local t
    for ((t = 0; t < 200; t++)); do
        if grep -q '^[0-9]' "$logs/xvfb.display" 2>/dev/null; then
            display=:$(head -n1 "$logs/xvfb.display")
            return 0
        fi
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    echo "Xvfb did not start; its messages:" >&2
    cat "$logs/xvfb.err" >&2
    exit 1
}
on_xvfb() { env -u WAYLAND_DISPLAY DISPLAY="$display" QT_QPA_PLATFORM=xcb "$@"; }

run wait "$bin/bench_wait" "$runs"
run files "$bin/bench_files" "$runs"
run reader "$bin/bench_reader" --rounds "$runs"
start_xvfb
run reader-xcb-prose on_xvfb "$bin/bench_reader" --rounds "$runs" --text prose 1024
run reader-xcb-paragraph on_xvfb "$bin/bench_reader" --rounds "$runs" --text paragraph 1024
stop_xvfb
run startup "$bin/bench_startup" $((runs * 5))
run speech "$bin/bench_speech" "$runs"
run latency "$bin/bench_latency" "$runs"
run export "$bin/bench_export" "$runs"
run player "$bin/bench_player" $((runs * 3))
run rules "$bin/bench_rules" "$runs"
run chaptermarks "$bin/bench_chaptermarks"
run documents "$bin/bench_documents" "$runs"

# Every "@ key value" line of every log; a key printed twice is an error, as it would be ambiguous.
declare -A F=()
for log in "$logs"/*.txt; do
    while read -r at key value _; do
        [ "$at" = "@" ] || continue
        if [ -n "${F[$key]+set}" ]; then
            echo "$key is printed twice (the second time in $log)" >&2
            exit 1
        fi
        F[$key]=$value
    done <"$log"
done

# v KEY: a figure as printed. One that is missing or not a number is noted in $missing, and the
# table is not printed.
missing=$logs/missing
: >"$missing"
v() {
    local value=${F[$1]:-}
    if ! [[ $value =~ ^-?[0-9]+(\.[0-9]+)?$ ]]; then
        echo "$1 (read: '$value')" >>"$missing"
        value=nan
    fi
    echo "$value"
}
# The split of a delay between the program and the synthesizer needs the kernel's process
# events, which only root gets: without root those figures are not asked for.
# v_started KEY: a split figure that exists only where a synthesizer was started after the press
# or after the previous one's end. As root, its absence means every synthesizer had been started
# ahead of need, before the moment the split begins at.
v_started() {
    if [ "$(id -u)" -ne 0 ]; then
        echo "not taken (needs root)"
    elif [ -n "${F[$1]+set}" ]; then
        echo "$(v "$1") ms"
    else
        echo "none, every synthesizer started ahead of need"
    fi
}
v_root() {
    if [ "$(id -u)" -eq 0 ]; then v "$1"; else echo "not taken (needs root)"; fi
}
# fmt KEY DECIMALS; ms KEY (a figure in µs shown in ms); mb KEY (in KB shown in MB).
fmt() { awk -v x="$(v "$1")" -v d="$2" 'BEGIN { printf "%.*f", d, x }'; }
ms() { awk -v x="$(v "$1")" 'BEGIN { printf "%.2f ms", x / 1000 }'; }
mb() { awk -v x="$(v "$1")" 'BEGIN { printf "%.1f MB", x / 1024 }'; }
# bytes KEY: a figure in bytes shown in MB.
bytes() { awk -v x="$(v "$1")" 'BEGIN { printf "%.1f MB", x / 1048576 }'; }
# met CONDITION: yes when the awk condition holds, else no.
met() { awk "BEGIN { print ($1) ? \"yes\" : \"**no**\" }"; }

elapsed=$(($(date +%s) - started))
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
table=$logs/table.md
{
    echo "| # | Figure | Measured | Beside it, same run | Target | Met |"
    echo "|---|---|---|---|---|---|"
    echo "| 1 | CPU while waiting 3 s for the synthesizer | $(fmt wait_cpu_pct 3) % of the wall time | | < 1 % | $(met "$(v wait_cpu_pct) < 1") |"
    for kb in 10 1024 10240; do
        case $kb in
        10) label="10 KB" ;;
        1024) label="1 MB" ;;
        *) label="10 MB" ;;
        esac
        p=reader_offscreen_prose_${kb}kb
        echo "| 2 | Screen reader (offscreen), ${label} of text: time per unit | $(ms ${p}_total_us), $(ms ${p}_above_floor_us) above the floor | floor (bare start and wait of the stand-in) $(ms ${p}_floor_us) | <= 1 ms above the floor | $(met "$(v ${p}_above_floor_us) <= 1000") |"
    done
    p=reader_offscreen_prose
    echo "| 2 | Screen reader (offscreen), growth 10 MB / 10 KB: time above the floor per unit | $(fmt ${p}_above_floor_ratio 2) | $(ms ${p}_10240kb_above_floor_us) at 10 MB, $(ms ${p}_10kb_above_floor_us) at 10 KB; own time ratio $(fmt ${p}_own_ratio 2) ($(ms ${p}_10240kb_own_us), $(ms ${p}_10kb_own_us)); own processor time ratio $(fmt ${p}_cpu_ratio 2) | <= 1.5 | $(met "$(v ${p}_above_floor_ratio) <= 1.5") |"
    p=reader_xcb_prose_1024kb
    echo "| 2 | Screen reader (Xvfb, xcb), 1 MB of text: time per unit | $(ms ${p}_total_us), $(ms ${p}_above_floor_us) above the floor | floor $(ms ${p}_floor_us) | | |"
    p=reader_xcb_paragraph_1024kb
    echo "| 2 | Screen reader (Xvfb, xcb), 1 MB in one paragraph: time per unit | $(ms ${p}_total_us), $(ms ${p}_above_floor_us) above the floor | floor $(ms ${p}_floor_us) | <= 5 ms above the floor | $(met "$(v ${p}_above_floor_us) <= 5000") |"
    echo "| 3 | Start-up to window shown (offscreen) | $(fmt offscreen_startup_velko_ms 1) ms; ratio $(fmt offscreen_startup_velko_bare_ratio 2) | bare Qt window $(fmt offscreen_startup_bare_ms 1) ms | ratio <= 1.5 | $(met "$(v offscreen_startup_velko_bare_ratio) <= 1.5") |"
    echo "| 3 | Start-up beside a bare window with one line of text (offscreen) | ratio $(fmt offscreen_startup_velko_label_ratio 2) | that window $(fmt offscreen_startup_label_ms 1) ms | | |"
    echo "| 3 | Start-up to a mapped window (Xvfb, openbox), beside KMouth | $(fmt startup_velko_ms 1) ms | KMouth $(fmt startup_kmouth_ms 1) ms: KMouth / VELKO $(fmt startup_kmouth_velko_ratio 2) | | |"
    echo "| 4 | File and Next, 1 GB file: time per chunk | File $(fmt files_big_file_ms 3) ms, Next $(fmt files_big_deep_next_ms 3) ms | 20 KB file: File $(fmt files_small_file_ms 3) ms, Next $(fmt files_small_next_ms 3) ms | <= 5 ms | $(met "$(v files_big_file_ms) <= 5 && $(v files_big_deep_next_ms) <= 5") |"
    echo "| 4 | File and Next, 1 GB file: peak memory | $(mb files_big_peak_kb), $(fmt files_peak_extra_kb 0) KB more | 20 KB file $(mb files_small_peak_kb) | <= 5 MB more | $(met "$(v files_peak_extra_kb) <= 5120") |"
    echo "| 5 | Real speech, $(fmt speech_sentences 0) sentences ($(fmt speech_audio_s 2) s of speech): VELKO beside espeak-ng -f on the whole text | $(fmt speech_velko_s 2) s; VELKO / -f $(fmt speech_velko_whole_ratio 3), $(fmt speech_velko_over_whole_ms_per_sentence 1) ms more a sentence | espeak-ng -f $(fmt speech_whole_s 2) s | | |"
    echo "| 5 | Real speech: VELKO beside a loop of espeak-ng per sentence | VELKO / loop $(fmt speech_velko_loop_ratio 3), $(fmt speech_velko_over_loop_ms_per_sentence 1) ms more a sentence | loop $(fmt speech_loop_s 2) s; loop / -f $(fmt speech_loop_whole_ratio 3) | VELKO / loop <= 1.02 | $(met "$(v speech_velko_loop_ratio) <= 1.02") |"
    echo "| 5 | First sound after pressing Speak[Screen] (Xvfb, null sink) | $(fmt first_sound_velko_ms 1) ms | espeak-ng started directly $(fmt first_sound_espeak_ms 1) ms: VELKO $(fmt first_sound_velko_minus_espeak_ms 1) ms more, ratio $(fmt first_sound_velko_espeak_ratio 2); spd-say with its daemon warm $(fmt first_sound_spd_say_ms 1) ms; the sentence's own silence before its first sound $(fmt first_sound_lead_ms 1) ms | <= 10 ms | $(met "$(v first_sound_velko_ms) <= 10") |"
    for f in wav:WAV:100 flac:FLAC:100 mp3:MP3:30 ogg:Ogg_Vorbis:30 opus:Opus:0; do
        IFS=: read -r key label target <<<"$f"
        if [ "$target" -gt 0 ]; then
            goal=">= ${target}x"
            ok=$(met "$(v export_${key}_x) >= $target")
        else
            goal=""
            ok=""
        fi
        echo "| 6 | Save speech, $(fmt export_sentences 0) Esperanto sentences ($(fmt export_speech_s 1) s of speech) to ${label//_/ } | $(fmt export_${key}_x 1)x real time ($(fmt export_${key}_s 2) s) | espeak-ng -w on the same text as one file: $(fmt export_espeak_w_x 1)x ($(fmt export_espeak_w_s 2) s) | ${goal} | ${ok} |"
    done
    echo "| 6 | Save speech through libespeak-ng to WAV: speed beside espeak-ng -w on the whole text | $(fmt export_wav_speed_over_espeak_w 2) ($(fmt export_wav_s 2) s) | espeak-ng -w $(fmt export_espeak_w_s 2) s; the espeak-ng program for every piece $(fmt export_wav_processes_s 2) s (speed $(fmt export_wav_processes_speed_over_espeak_w 2)): the library $(fmt export_wav_library_over_processes 2) times as fast | >= 1.0 (aim 1.5) | $(met "$(v export_wav_speed_over_espeak_w) >= 1.0") |"
    echo "| 6 | Save speech to WAV, one and two pieces at a time (--jobs) | 1: $(fmt export_wav_jobs1_s 2) s (speed $(fmt export_wav_jobs1_speed_over_espeak_w 2)), 2: $(fmt export_wav_jobs2_s 2) s (speed $(fmt export_wav_jobs2_speed_over_espeak_w 2)) | espeak-ng -w $(fmt export_espeak_w_s 2) s | | |"
    if [ "$(v export_cpu_from_group)" = 1 ]; then cpu_by="a control group of its own"; else cpu_by="the rusage of the processes waited for"; fi
    echo "| 6 | Save speech to WAV: processor time of every process of the save beside espeak-ng -w's | $(fmt export_wav_cpu_over_espeak_w 2) ($(fmt export_wav_cpu_s 2) s) | espeak-ng -w $(fmt export_espeak_w_cpu_s 2) s; counted by ${cpu_by}; MP3 save $(fmt export_mp3_cpu_s 2) s | <= 1.5 | $(met "$(v export_wav_cpu_over_espeak_w) <= 1.5") |"
    for f in mp3:MP3 ogg:Ogg_Vorbis opus:Opus; do
        IFS=: read -r key label <<<"$f"
        echo "| 6 | Save speech to ${label//_/ }: time beside its encoder alone on the same sound | $(fmt export_${key}_over_encode 2) ($(fmt export_${key}_s 2) s) | the encoder alone $(fmt export_${key}_encode_s 2) s | <= 1.2 | $(met "$(v export_${key}_over_encode) <= 1.2") |"
    done
    echo "| 6 | Save speech through libespeak-ng to MP3: speed beside espeak-ng -w on the whole text | $(fmt export_mp3_speed_over_espeak_w 2) ($(fmt export_mp3_s 2) s) | the espeak-ng program for every piece $(fmt export_mp3_processes_s 2) s (speed $(fmt export_mp3_processes_speed_over_espeak_w 2)): the library $(fmt export_mp3_library_over_processes 2) times as fast | | |"
    echo "| 6 | Save speech: where the time goes | WAV takes $(fmt export_wav_over_espeak_w 2) times espeak-ng -w | the program's way: one synthesizer process started $(fmt export_start_ms 1) ms, with its voice loaded $(fmt export_start_voice_ms 1) ms, once per piece; through the library one piece at a time $(fmt export_wav_jobs1_s 2) s, $(fmt export_jobs1_extra_ms_per_piece 1) ms a piece more than espeak-ng -w | | |"
    echo "| 6 | Save speech: peak memory above a one-sentence save | $(mb export_peak_above_tiny_kb) | one sentence $(mb export_tiny_peak_kb), the largest save $(mb export_peak_kb); the program for every piece $(mb export_processes_peak_kb) | <= 50 MB | $(met "$(v export_peak_above_tiny_kb) <= 51200") |"
    for book in epub pdf; do
        echo "| 6 | Chapter marks of a one-file save of a real ${book^^} ($(fmt chaptermarks_${book}_marks 0) chapters) beside its split save: distance from where each chapter's file begins | median $(fmt chaptermarks_${book}_median_s 3) s, worst $(fmt chaptermarks_${book}_worst_s 3) s | $(fmt chaptermarks_${book}_off 0) marks more than 0.5 s off | worst <= 0.5 s | $(met "$(v chaptermarks_${book}_worst_s) <= 0.5") |"
    done
    for book in epub pdf; do
        p=documents_${book}
        if [ $book = epub ]; then
            label="a generated EPUB of $(bytes ${p}_file_bytes)"
        else
            label="a generated PDF of $(fmt documents_pdf_pages 0) pages"
        fi
        echo "| 6 | Books, ${label} ($(bytes ${p}_text_bytes) of text, $(fmt ${p}_chapters 0) chapters): File to its first chunk shown | $(fmt ${p}_first_chunk_ms 1) ms | to the first sound of its first sentence $(fmt ${p}_first_sound_ms 1) ms; the whole book read $(fmt ${p}_whole_ms 1) ms (\`readDocument\` alone $(fmt ${p}_ms 1) ms) | <= 1 s | $(met "$(v ${p}_first_chunk_ms) <= 1000") |"
        echo "| 6 | Books, the ${book^^}: peak memory of its reading above a reader of nothing | $(mb ${p}_loader_peak_extra_kb), $(fmt ${p}_loader_peak_text_ratio 2) times its text | a reader of nothing $(mb documents_idle_peak_kb) | <= 3 times the text | $(met "$(v ${p}_loader_peak_text_ratio) <= 3") |"
        echo "| 6 | Books, the ${book^^}: Next on each of its $(fmt ${p}_chunks 0) chunks, a jump to each of $(fmt ${p}_jumps 0) chapters and places | Next $(fmt ${p}_next_ms 3) ms, worst $(fmt ${p}_next_max_ms 1) ms; jump $(fmt ${p}_jump_ms 3) ms, worst $(fmt ${p}_jump_max_ms 1) ms | | worst <= 20 ms | $(met "$(v ${p}_next_max_ms) <= 20 && $(v ${p}_jump_max_ms) <= 20") |"
    done
    echo "| 7 | Playing through the sound server (SoundPlayer, null sink): queued to first sound at the sink | $(fmt player_first_sound_ms 1) ms, p95 $(fmt player_first_sound_p95_ms 1) ms | the sink held $(fmt player_sink_ms 1) ms ahead | <= 10 ms | $(met "$(v player_first_sound_ms) <= 10") |"
    echo "| 7 | Playing: a mark told after its sound left the sink | $(fmt player_mark_lag_ms 1) ms, p95 $(fmt player_mark_lag_p95_ms 1) ms | least $(fmt player_mark_lag_min_ms 1) ms (the recorder is $(fmt player_monitor_delivery_ms 1) ms late) | | |"
    echo "| 7 | Playing: sound at the sink after stop() | $(fmt player_after_stop_ms 1) ms, at most $(fmt player_after_stop_max_ms 1) ms | | <= 30 ms | $(met "$(v player_after_stop_max_ms) <= 30") |"
    echo "| 7 | Playing: extra silence between two pieces | $(fmt player_gap_ms 1) ms, at most $(fmt player_gap_max_ms 1) ms | | 0 | $(met "$(v player_gap_max_ms) == 0") |"
    echo "| 7 | Playing: breaks in long tones, by the server's queue | 20 ms: $(fmt player_queue_20ms_starved 0), 50 ms: $(fmt player_queue_50ms_starved 0), 100 ms: $(fmt player_queue_100ms_starved 0), 200 ms: $(fmt player_queue_200ms_starved 0) | the player's queue $(fmt player_queue_ms 0) ms, its sink stretch $(fmt player_request_ms 0) ms; in the rounds above $(fmt player_starved 0) | | |"
    echo "| 8 | Word mode first sound after Speak[Screen] (Xvfb, null sink) | $(fmt word_first_sound_ms 1) ms | the sentence's own silence before its first sound $(fmt first_sound_lead_ms 1) ms (word mode $(fmt word_first_sound_after_lead_ms 1) ms past it, the process path $(fmt first_sound_velko_after_lead_ms 1) ms); the program's process path $(fmt word_first_sound_process_ms 1) ms, espeak-ng started directly $(fmt word_first_sound_espeak_ms 1) ms; libespeak-ng's first $(fmt word_library_first_samples_sound_ms 0) ms of sound $(fmt word_library_first_samples_ms 2) ms after speak(), a worker's first bytes ($(fmt word_library_first_bytes_sound_ms 0) ms of sound) $(fmt word_library_first_bytes_ms 1) ms after its start | <= 10 ms | $(met "$(v word_first_sound_ms) <= 10") |"
    echo "| 8 | Word mode Pause to silence: sound after Esc | $(fmt word_pause_sound_ms 1) ms, at most $(fmt word_pause_sound_max_ms 1) ms | | 0 | $(met "$(v word_pause_sound_max_ms) == 0") |"
    echo "| 8 | Word mode silence between sentences, 10 sentences | $(fmt word_gap_ms 1) ms a boundary, $(fmt word_gap_difference_ms 1) ms from espeak-ng -f | espeak-ng -f $(fmt word_gap_espeak_f_ms 1) ms; the library's pieces joined without a seam $(fmt word_gap_library_ms 1) ms, the program $(fmt word_gap_over_library_ms 1) ms more; the process path $(fmt gap_velko_ms 1) ms ($(fmt gap_velko_over_library_ms 1) ms more than the pieces); silences below $(fmt gap_threshold 0) of 32767 for $(fmt gap_min_silence_ms 0) ms or more | within 2 ms of espeak-ng -f | $(met "$(v word_gap_difference_ms) <= 2 && $(v word_gap_difference_ms) >= -2") |"
    echo "| 8 | Word highlight against the sound (X DAMAGE on the window) | median $(fmt word_highlight_lag_ms 1) ms, p95 $(fmt word_highlight_lag_p95_ms 1) ms | $(fmt word_highlights 0) highlights ($(fmt word_library_words 0) words a reading; $(fmt word_words_left_out 0) left out, the sound broken in $(fmt word_broken_readings 0) readings), from $(fmt word_highlight_lag_min_ms 1) to $(fmt word_highlight_lag_max_ms 1) ms; a grab $(fmt word_highlight_grab_ms 2) ms | median <= 15 ms, p95 <= 40 ms | $(met "$(v word_highlight_lag_ms) <= 15 && $(v word_highlight_lag_p95_ms) <= 40") |"
    echo "| 9 | Pronunciation rules, $(fmt rules_count 0) of them: time to make a piece of a sentence | $(fmt rules_piece_us 1) µs, $(fmt rules_piece_extra_us 1) µs more | the same $(fmt rules_pieces 0) pieces without rules $(fmt rules_piece_plain_us 1) µs; reading the rules in $(fmt rules_compile_ms 0) ms | <= 1 ms more | $(met "$(v rules_piece_extra_us) <= 1000") |"
    echo
    echo "Each program's medians: $runs rounds (the 10 KB text $((runs * 7)) readings; offscreen start-up" \
        "$((runs * 5)) starts of each; real speech and latency $runs rounds). $(nproc) cores; load average" \
        "$load_before before, $load_after after, 1-minute load up to $load_peak after a program;" \
        "${elapsed} s in all."
    echo
    echo "| Latency ($(fmt rounds 0) rounds, medians) | VELKO | Beside it, same run |"
    echo "|---|---|---|"
    echo "| First sound: press to synthesizer start, start to sound | $(v_started velko_press_to_synth_exec_ms); $(v_started velko_synth_exec_to_sound_ms) | espeak-ng started directly: start to sound $(v_root espeak_exec_to_sound_ms) ms |"
    echo "| Silence between sentences, 10 sentences | $(fmt gap_velko_ms 1) ms a boundary | espeak-ng -f $(fmt gap_espeak_f_ms 1) ms: VELKO $(fmt gap_difference_ms 1) ms more (synthesizer end to next start: $(v_started gap_velko_synth_exit_to_exec_ms)) |"
    echo "| Idle: the program | $(fmt idle_velko_rss_kb 0) KB resident, $(fmt idle_velko_cpu_pct 3) % CPU | its synthesizer processes: $(fmt idle_synth_processes 0), $(fmt idle_synth_rss_kb 0) KB, $(fmt idle_synth_cpu_pct 3) % CPU |"
} >"$table"

if [ -s "$missing" ]; then
    echo "Figures missing from the logs in $logs, so no table is printed:" >&2
    sort -u "$missing" >&2
    exit 1
fi
tee "$build/bench-table.md" <"$table"
