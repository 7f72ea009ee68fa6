#!/bin/sh
# Puts Quivara, as unpacked in this folder, in the applications menu of the user who runs this
# (Games), or takes it out again:
#   ./instalar-no-menu.sh            the menu entry, naming this folder
#   ./instalar-no-menu.sh --remover  the entry removed
# The entry is quivara.desktop of this folder with its place filled in, written to
# ~/.local/share/applications/quivara-portatil.desktop (under $XDG_DATA_HOME when that is set):
# every desktop reads that folder, and nothing outside the user's home is touched. Its own
# name keeps it apart from the Debian package's entry. The desktops see the entry come and go by
# themselves.
set -eu

self=$0
resolved=$(readlink -f -- "$self" 2>/dev/null) && [ -n "$resolved" ] && self=$resolved
here=$(CDPATH='' cd -- "$(dirname -- "$self")" && pwd -P)
applications="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
entry="$applications/quivara-portatil.desktop"

case "${1:-}" in
--remover)
    if [ -e "$entry" ]; then
        rm -f -- "$entry"
        echo "Pronto: o Quivara saiu do menu. Para remover o jogo, apague a pasta $here."
    else
        echo "O Quivara não estava no menu deste usuário."
    fi
    exit 0
    ;;
"") ;;
*)
    echo "Uso: $0 [--remover]" >&2
    exit 2
    ;;
esac

if [ ! -x "$here/quivara" ] || [ ! -f "$here/quivara.desktop" ]; then
    echo "Esta pasta não tem o Quivara inteiro: descompacte o arquivo .tar.gz de novo." >&2
    exit 1
fi

# The folder's path as the menu entry's values need it. Exec is a command line: the path in
# double quotes, with ", `, $ and \ escaped there; and, as every value of the file, with each
# backslash doubled; and % doubled, which Exec reserves for its own codes.
quoted=$(printf '%s' "$here/quivara" | sed -e 's/[\\"`$]/\\&/g')
exec_value=$(printf '"%s"' "$quoted" | sed -e 's/\\/\\\\/g' -e 's/%/%%/g')
folder_value=$(printf '%s' "$here" | sed -e 's/\\/\\\\/g')

mkdir -p -- "$applications"
# ENVIRON, not awk -v, so that no backslash of the values is read as an escape.
EXEC_VALUE=$exec_value FOLDER_VALUE=$folder_value awk '
    /^Exec=/ { print "Exec=" ENVIRON["EXEC_VALUE"]; next }
    /^Path=/ { print "Path=" ENVIRON["FOLDER_VALUE"]; next }
    /^Icon=/ { print "Icon=" ENVIRON["FOLDER_VALUE"] "/quivara.png"; next }
    { print }
' "$here/quivara.desktop" >"$entry.new"
mv -f -- "$entry.new" "$entry"
echo "Pronto: o Quivara está no menu de aplicativos (em Jogos)."
echo "Se mover a pasta $here, rode este script de novo; para tirar do menu: $0 --remover"
