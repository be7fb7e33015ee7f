# bash completion for shelver.                               -*- shell-script -*-

_shelver() {
  local cur prev words cword split
  # -s: --opt=VALUE is split, so that VALUE completes as after --opt.
  _init_completion -s || return

  local global="-h --help -q --quiet -v --verbose --json --prefix --wait --version"
  local commands="install remove check location info lint fmt list tree doctor help"
  local backup="--collection --backup --rebuild-index"
  # The command: the first word that is not an option (or an option's value).
  local i command="" sub=""
  for ((i = 1; i < cword; i++)); do
    case "${words[i]}" in
    --prefix | --wait) ((i++)) ;;
    -*) ;;
    *)
      if [[ -z "$command" ]]; then
        command="${words[i]}"
      elif [[ "$command" == location && -z "$sub" ]]; then
        sub="${words[i]}"
      fi
      ;;
    esac
  done

  case "$prev" in
  --prefix)
    _filedir -d
    return
    ;;
  --chm)
    _filedir chm
    return
    ;;
  --chi)
    _filedir chi
    return
    ;;
  --title-location)
    _filedir
    return
    ;;
  --contents | --key | --location-ref | --title-version | --collection | --ref | --title | --volume | --wait)
    return
    ;;
  esac
  # A value after '=' of an option that takes none: nothing to offer.
  [[ "$split" == true ]] && return

  local options=""
  case "$command" in
  "")
    mapfile -t COMPREPLY < <(compgen -W "$commands $global" -- "$cur")
    return
    ;;
  help)
    mapfile -t COMPREPLY < <(compgen -W "install remove check location info lint fmt list tree doctor" -- "$cur")
    return
    ;;
  install) options="--contents --chm --chi --key --location-ref --title-version $backup" ;;
  remove) options="--key --contents --all --strict $backup" ;;
  check) options="--key --contents --collection" ;;
  location)
    case "$sub" in
    "")
      mapfile -t COMPREPLY < <(compgen -W "install check remove" -- "$cur")
      return
      ;;
    install) options="--ref --title-location --title --volume $backup" ;;
    *) options="--ref" ;;
    esac
    ;;
  list | tree) options="--collection" ;;
  doctor) options="--fix" ;;
  lint | fmt)
    [[ "$command" == fmt ]] && options="--check --in-place"
    if [[ "$cur" != -* ]]; then
      _filedir
      return
    fi
    ;;
  esac
  mapfile -t COMPREPLY < <(compgen -W "$options $global" -- "$cur")
}
complete -F _shelver shelver
