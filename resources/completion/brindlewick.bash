# bash completion for brindlewick                                   -*- shell-script -*-
# Loaded by bash-completion from /usr/share/bash-completion/completions/brindlewick.

# The options of `brindlewick --help`, in its order.
_brindlewick_options="--convert --size --output --beside --create-output --ext --jobs
    --several-sizes --one-size --square --keep-shape --notify --help --version"

# The extensions of the pictures the program recognises, for paths when no --ext is given.
_brindlewick_pictures="jpg|jpeg|jpe|jfif|png|gif|bmp|tif|tiff|webp|heic|heif|avif"

_brindlewick()
{
    local cur prev words cword split
    _init_completion -s || return

    case $prev in
        --size)
            # The window's own sizes; any N or WxH up to 256 is taken as well.
            COMPREPLY=($(compgen -W "16 24 32 48 64 72" -- "$cur"))
            return
            ;;
        --output)
            _filedir -d
            return
            ;;
        --ext)
            COMPREPLY=($(compgen -W "jpg jpeg png gif bmp tiff webp heic avif" -- "$cur"))
            return
            ;;
        --jobs)
            COMPREPLY=($(compgen -W "$(seq 1 "$(nproc 2>/dev/null || echo 1)")" -- "$cur"))
            return
            ;;
        -h | --help | -v | --version)
            return
            ;;
    esac
    $split && return

    # Past a bare --, every word is a path. Otherwise the extension given with --ext, if any,
    # decides which files are offered beside the folders.
    local i extension="" options_end=""
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            --) options_end=1 ;;
            --ext) [[ -z $options_end ]] && extension=${words[i + 1]} ;;
            --ext=*) [[ -z $options_end ]] && extension=${words[i]#--ext=} ;;
        esac
    done

    if [[ -z $options_end && $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$_brindlewick_options" -- "$cur"))
        return
    fi

    # A quoted extension on the line ('*') arrives with its quotes.
    extension=${extension//[\'\"\\]/}
    case $extension in
        '') _filedir "$_brindlewick_pictures" ;;
        '*') _filedir ;;
        *) _filedir "${extension//,/|}" ;; # jpg,png: either
    esac
} &&
    complete -F _brindlewick brindlewick

# ex: filetype=sh
