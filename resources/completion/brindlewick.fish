# fish completion for brindlewick, found in /usr/share/fish/vendor_completions.d/.

# Files with the extension given with --ext (pictures when none is), and folders.
function __brindlewick_paths
    set -l tokens (commandline -opc)
    set -l extension (string replace -rf -- '^--ext=' '' $tokens)
    if set -l at (contains -i -- --ext $tokens)
        set extension $tokens[(math $at + 1)]
    end
    set -l pattern '\.(jpe?g|jpe|jfif|png|gif|bmp|tiff?|webp|heic|heif|avif)$'
    if test "$extension" = '*'
        set pattern '.'
    else if test -n "$extension"
        # jpg,png: either
        set pattern '\.('(string join '|' -- (string escape --style=regex -- (string split , -- $extension)))')$'
    end
    for path in (__fish_complete_path (commandline -ct) | string replace -r '\t.*$' '')
        if string match -q -- '*/' $path; or string match -qri -- $pattern $path
            echo $path
        end
    end
end

complete -c brindlewick -f -a '(__brindlewick_paths)'
complete -c brindlewick -l convert -d 'Convert the pictures without opening the window'
complete -c brindlewick -l size -x -a '16 24 32 48 64 72' -d 'Largest icon size, N or WxH'
complete -c brindlewick -l output -x -a '(__fish_complete_directories (commandline -ct))' -d 'Save the icons in this folder'
complete -c brindlewick -l beside -d 'Save each icon in the folder of its picture'
complete -c brindlewick -l create-output -d 'Create the output folder when it does not exist'
complete -c brindlewick -l ext -x -a 'jpg jpeg png gif bmp tiff webp heic avif' -d 'In folders, take files with this extension'
complete -c brindlewick -l jobs -x -d 'Convert this many pictures at once'
complete -c brindlewick -l several-sizes -d 'Put every standard size up to the largest in each icon'
complete -c brindlewick -l one-size -d 'Put only the largest size in each icon'
complete -c brindlewick -l square -d 'Make square icons with transparent margins'
complete -c brindlewick -l keep-shape -d "Make icons of the picture's own shape"
complete -c brindlewick -l notify -d 'Tell the desktop how the run goes in a notification'
complete -c brindlewick -s h -l help -d 'Show the help and exit'
complete -c brindlewick -s v -l version -d 'Show the version and exit'
