#!/bin/sh
# Puts Quivara, as unpacked in this folder, in the applications menu of the user who runs this
# (Games), or takes it out again:
#   ./instalar-no-menu.sh            the menu entry, naming this folder
#   ./instalar-no-menu.sh --remover  the entry removed
# (or sh instalar-no-menu.sh, in a folder whose files may not be run: a pen drive's FAT32).
# The entry is quivara.desktop of this folder with its place filled in, written to
# ~/.local/share/applications/quivara-portatil.desktop (under $XDG_DATA_HOME when that is set):
# every desktop reads that folder, and nothing outside the user's home is touched. Its own
# name keeps it apart from the Debian package's entry. The desktops see the entry come and go by
# themselves. The entry starts the launcher through sh, which needs no run bit: it works from
# such a folder too.
set -eu

self=$0
resolved=$(readlink -f -- "$self" 2>/dev/null) && [ -n "$resolved" ] && self=$resolved
here=$(CDPATH='' cd -- "$(dirname -- "$self")" && pwd -P)
applications="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
entry="$applications/quivara-portatil.desktop"

# How the player runs this script again, as the messages say it.
if [ -x "$self" ]; then
    again=$0
else
    again="sh $0"
fi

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

# What the entry needs of this folder: the launcher, the game, the entry and its icon.
for name in quivara bin/quivara quivara.desktop quivara.png; do
    if [ ! -f "$here/$name" ] || [ ! -r "$here/$name" ]; then
        echo "Falta o arquivo $name na pasta $here (ou ele não pode ser lido): esta pasta não" \
            "tem o Quivara inteiro. Descompacte de novo o arquivo .tar.gz, ou copie de novo a" \
            "pasta Quivara inteira, e rode este script na pasta nova." >&2
        exit 1
    fi
done

# The folder's path as the menu entry's values need it. Exec is a command line: sh, then the
# path in double quotes, with ", `, $ and \ escaped there; and, as every value of the file,
# with each backslash doubled; and % doubled, which Exec reserves for its own codes.
quoted=$(printf '%s' "$here/quivara" | sed -e 's/[\\"`$]/\\&/g')
exec_value=$(printf 'sh "%s"' "$quoted" | sed -e 's/\\/\\\\/g' -e 's/%/%%/g')
folder_value=$(printf '%s' "$here" | sed -e 's/\\/\\\\/g')

if ! mkdir -p -- "$applications" 2>/dev/null || [ ! -w "$applications" ]; then
    echo "Não foi possível escrever na pasta $applications, onde fica o menu deste usuário." >&2
    exit 1
fi
# ENVIRON, not awk -v, so that no backslash of the values is read as an escape.
EXEC_VALUE=$exec_value FOLDER_VALUE=$folder_value awk '
    /^Exec=/ { print "Exec=" ENVIRON["EXEC_VALUE"]; next }
    /^Path=/ { print "Path=" ENVIRON["FOLDER_VALUE"]; next }
    /^Icon=/ { print "Icon=" ENVIRON["FOLDER_VALUE"] "/quivara.png"; next }
    { print }
' "$here/quivara.desktop" >"$entry.new"
mv -f -- "$entry.new" "$entry"
echo "Pronto: o Quivara está no menu de aplicativos (em Jogos)."
echo "Se mover a pasta $here, rode este script de novo; para tirar do menu: $again --remover"
if [ ! -x "$here/bin/quivara" ]; then
    # A pen drive (FAT32) or a copy of one: the game runs all the same, as the launcher says.
    echo "Os arquivos desta pasta não têm a permissão de rodar como programas (como num pen"
    echo "drive em FAT32, ou numa cópia feita dele): o jogo roda assim mesmo, pelo carregador do"
    echo "sistema. Se a pasta está num pen drive, o item do menu só funciona com ele conectado;"
    echo "para jogar sem ele, copie a pasta Quivara para a sua pasta pessoal e rode este script"
    echo "de lá."
fi
