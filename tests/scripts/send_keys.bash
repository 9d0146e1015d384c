# Typing into the focused X window with xdotool. Sourced, never run.

# Types a key text into the window: each character is typed, a newline is
# Enter. Small delays, as a fast typist.
send_keys() {
  local text=$1 segment
  while [[ -n $text ]]; do
    if [[ $text == $'\n'* ]]; then
      xdotool key --delay 30 Return
      text=${text#$'\n'}
    else
      segment=${text%%$'\n'*}
      xdotool type --delay 30 -- "$segment"
      text=${text#"$segment"}
    fi
  done
}
