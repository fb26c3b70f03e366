#!/usr/bin/env bash
# Makes the fuzz targets' seed corpus in fuzz/corpus/<target>/ (made afresh) from the
# sample installation of tests/fixtures/sample.txt: the installation is laid out with
# mldsample and tossed with melditor -T -D, as scripts/demo does; then its record files
# are cut into records, its lists, descriptions and area names become inputs, and a few
# command lines and coloured texts are added. Each seed starts with the bytes that tell
# its target what to do with it (see the comment at the top of each target).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target melditor mldsample >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
settings=$(./build/mldsample tests/fixtures/sample.txt "$work/sample")
export QUORVANE MLDDRIVES
eval "$settings"
mkdir -p "$work/sample/TEMP" "$work/sample/DUPES"
export TEMP="$work/sample/TEMP/" MLDDUPE='C:\DUPES\'
cp "$work/sample/FILES/UTIL/FILES.BBS" "$work/UTIL.BBS"
cp "$work/sample/FILES/GAMES/FILES.BBS" "$work/GAMES.BBS"
cp "$work/sample/FILES/GAMES/FILES.BB1" "$work/GAMES.BB1"
(cd "$work/sample" && "$OLDPWD/build/melditor" -T -D >/dev/null)
data="$work/sample/DATA"

corpus=fuzz/corpus
rm -rf "$corpus"
for target in records list_reader description_file text_helpers console_writer command_line \
              file_base_view file_index; do
  mkdir -p "$corpus/${target}_fuzz"
done

# One byte, given as a number.
byte() { printf "\\x$(printf %02x "$(( $1 & 255 ))")"; }
le16() { byte "$1"; byte "$(( $1 >> 8 ))"; }

# records: the codec's number, then one record of the file (the first one also cut short).
cut_records() {
  local codec=$1 file=$2 size=$3 name
  name=$(basename "$file")
  split -b "$size" -d -a 3 "$file" "$work/part."
  for part in "$work"/part.*; do
    { byte "$codec"; cat "$part"; } > "$corpus/records_fuzz/$name.${part##*.}"
  done
  { byte "$codec"; head -c "$(( size / 2 ))" "$file"; } > "$corpus/records_fuzz/$name.short"
  rm -f "$work"/part.*
}
cut_records 0 "$data/CONFIG.QV" 7076
cut_records 1 "$data/FAREAS.DAT" 411
cut_records 2 "$data/FAREAS.IDX" 11
cut_records 3 "$data/UTIL.FB" 145
cut_records 4 "$data/UTIL.FBE" 257
cut_records 5 "$data/FILES.IDX" 21
cut_records 6 "$data/ARCHIVE.DAT" 347
cut_records 7 "$data/SHORTMSG.DAT" 165

# list_reader: the mode byte (bit 0 -X, bits 3-7 the bytes a read hands out), then a list.
for list in UTIL GAMES; do
  { byte 0; cat "$work/$list.BBS"; } > "$corpus/list_reader_fuzz/$list"
  { byte $(( 1 | 3 << 3 )); cat "$work/$list.BBS"; } > "$corpus/list_reader_fuzz/$list.wrapped"
done

# GAMES's second list, its lines ending in LF alone; a list with every kind of line end, a
# dated entry and lines that name no file.
{ byte 0; cat "$work/GAMES.BB1"; } > "$corpus/list_reader_fuzz/GAMES.BB1"
{ byte $(( 2 << 3 )); printf 'A.ZIP a\r | a2\nB.ZIP b\r\n+b2\rSUBDIR\\  x\nNOTE: y\n\rbfc.zip  12/15/2010 z\n'; } \
  > "$corpus/list_reader_fuzz/MIXED"

# description_file: the old descCount, the bytes a read hands out, then the file.
unzip -p "$work/sample/FILES/UTIL/QEDIT.ZIP" FILE_ID.DIZ > "$work/FILE_ID.DIZ"
(cd "$work" && arj e -y "$work/sample/FILES/UTIL/LIST.ARJ" DESC.SDI >/dev/null)
{ byte 5; byte 0; cat "$work/FILE_ID.DIZ"; } > "$corpus/description_file_fuzz/FILE_ID.DIZ"
{ byte 2; byte 7; cat "$work/DESC.SDI"; } > "$corpus/description_file_fuzz/DESC.SDI"
{ byte 5; byte 3; tr -d '\r' < "$work/FILE_ID.DIZ"; } > "$corpus/description_file_fuzz/FILE_ID.LF"

# text_helpers: four bytes of a number to write, then a text: the lists' lines, area names.
n=0
for text in "$(head -n 1 "$work/UTIL.BBS")" "$(sed -n 2p "$work/UTIL.BBS")" \
            '`0BUtilities and Tools' "DON'T PANIC |0B~12@X5 it's" '  -2147483648' '$7FFFFFFF'; do
  { byte $(( n * 37 )); byte 0; byte 0; byte $(( 128 * (n % 2) )); printf '%s' "$text"; } \
    > "$corpus/text_helpers_fuzz/text.$n"
  n=$(( n + 1 ))
done

# console_writer: calls, each the operation, [row column foreground background,] length, text.
call() {
  local op=$1 text=$2
  byte "$op"
  if [ "$op" = 3 ] || [ "$op" = 4 ]; then byte 12; byte 30; byte 11; byte 4; fi
  byte "${#text}"
  printf '%s' "$text"
}
{ call 1 'Base #  1: `0BUtilities and Tools`07'; call 0 '`0F  File: `0EPKZIP204.EXE'
  call 2 'plain `0C text'; } > "$corpus/console_writer_fuzz/lines"
{ call 1 '`0CERROR: `0BInvalid argument format encountered'; call 3 'C:\FILES\UTIL\FILES.BBS'
  call 4 'centred'; call 6 'c:\files\util\files.bbs'; } > "$corpus/console_writer_fuzz/box"

# command_line: the installation byte (bit 0: FAREAS.IDX), then the parameters.
n=0
while IFS= read -r line; do
  { byte 1; printf '%s' "$line" | tr ' ' '\0'; } > "$corpus/command_line_fuzz/line.$n"
  n=$(( n + 1 ))
done <<'EOF'
-T
-B"SYSOP" -A"/bbs/in" -D -T
-B"uploads" -U"Night_Owl" -P"F:N:S:V" -E"2" -X -Z
/c /w /l /o /r /s /k /v /f /i /h /n
-M"C:\DUPES" -E"12" -B"NOWHERE"
-A"C:\INCOMING\" -BUTIL ?
EOF

# file_base_view: the run byte (bits 0-1 the view, bit 7 on disk), then the files, each a
# tag, a 16-bit length and the bytes.
file_chunk_body() { le16 "$(stat -c %s "$1")"; cat "$1"; }
file_chunk() { byte "$1"; file_chunk_body "$2"; }
installation() {
  file_chunk 0 "$data/FAREAS.DAT"; file_chunk 1 "$data/FAREAS.IDX"; file_chunk 2 "$data/FILES.IDX"
  file_chunk $(( 3 | 0 << 3 )) "$data/UTIL.FB"; file_chunk $(( 4 | 0 << 3 )) "$data/UTIL.FBE"
  file_chunk $(( 3 | 1 << 3 )) "$data/GAMES.FB"
  [ -e "$data/GAMES.FBE" ] && file_chunk $(( 4 | 1 << 3 )) "$data/GAMES.FBE"
  byte 5; le16 4; printf UTIL
}
for run in 0 1 2 3 128 130; do
  { byte "$run"; installation; } > "$corpus/file_base_view_fuzz/sample.$run"
done

# file_index: bit 0 of the first byte clear (the file is there), the file, then calls:
# a lookup of every name it holds, an append, another program's append, lookups again.
lookups() {
  local count i
  count=$(( $(stat -c %s "$data/FILES.IDX") / 21 ))
  for (( i = 1; i < count; i++ )); do
    byte 0; byte 12; dd if="$data/FILES.IDX" bs=1 skip=$(( i * 21 + 1 )) count=12 status=none
  done
}
{ byte 0; file_chunk_body "$data/FILES.IDX"; lookups
  byte 1; byte 12; printf 'NEWFILE .ZIP'; le16 1
  byte 2; dd if="$data/FILES.IDX" bs=21 skip=1 count=1 status=none
  lookups; } > "$corpus/file_index_fuzz/sample"
{ byte 1; le16 0; byte 0; byte 12; printf 'PKZIP204.EXE'; byte 1; byte 12; printf 'PKZIP204.EXE'
  le16 0; byte 0; byte 12; printf 'PKZIP204.EXE'; } > "$corpus/file_index_fuzz/missing"

du -sh "$corpus"/* | sed 's/^/corpus: /'
