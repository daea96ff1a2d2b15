import { X } from "lucide-react";
import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { uiText } from "../../i18n/language";
import type { TagCount } from "../../model/statistics";
import { joinClassNames } from "../classNames";
import { menuContentClass } from "../kit/menu";
import { splitTyped, tagQuery, tagSuggestions, withTag } from "./controlText";

export interface TagInputProps {
  value: readonly string[];
  onChange(tags: readonly string[]): void;
  /** [tag, count] pairs, most used first. */
  suggestions?: readonly TagCount[];
  placeholder?: string;
  /** The text box's accessible name. */
  label?: string;
}

const CLOSE_DELAY_MS = 120;

function Highlighted({ tag, query }: { tag: string; query: string }) {
  const at = query === "" ? -1 : tag.toLowerCase().indexOf(query);
  if (at < 0) return <>{tag}</>;
  return (
    <>
      {tag.slice(0, at)}
      <span className="text-lavender-fg">{tag.slice(at, at + query.length)}</span>
      {tag.slice(at + query.length)}
    </>
  );
}

/** Tags as chips with a text box and suggestions. */
export function TagInput({ value, onChange, suggestions = [], placeholder, label }: TagInputProps) {
  const [text, setText] = useState("");
  const [open, setOpen] = useState(false);
  const [highlight, setHighlight] = useState(0);
  const input = useRef<HTMLInputElement>(null);
  const closeTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const list = useRef<HTMLDivElement>(null);
  const query = tagQuery(text);
  const shown = useMemo(() => tagSuggestions(suggestions, value, query), [suggestions, value, query]);
  const listOpen = open && shown.length > 0;
  const active = listOpen ? shown[Math.min(highlight, shown.length - 1)] : undefined;

  useEffect(() => setHighlight(0), [query]);
  // In a scrolling dialog body the list would hang under the footer: the body
  // scrolls it into view instead (jsdom has no scrollIntoView).
  useEffect(() => {
    if (listOpen) list.current?.scrollIntoView?.({ block: "nearest" });
  }, [listOpen]);
  // Dialogs listen for Escape on the document in the capture phase; the
  // window sees the key first, so an open list can keep it from them.
  useEffect(() => {
    if (!listOpen) return;
    const onEscape = (e: globalThis.KeyboardEvent) => {
      if (e.key !== "Escape" || e.target !== input.current) return;
      e.preventDefault();
      e.stopPropagation();
      setOpen(false);
    };
    window.addEventListener("keydown", onEscape, true);
    return () => window.removeEventListener("keydown", onEscape, true);
  }, [listOpen]);
  useEffect(
    () => () => {
      if (closeTimer.current) clearTimeout(closeTimer.current);
    },
    [],
  );

  const add = (tag: string) => {
    const next = withTag(value, tag);
    if (next !== value) onChange(next);
    setText("");
  };
  const onType = (typed: string) => {
    const { list, rest } = splitTyped(value, typed);
    if (list !== value) onChange(list);
    setText(rest);
    setOpen(true);
  };
  /** Enter, "," and Tab: the highlighted suggestion when it fits the query, else the typed text. */
  const commit = (e: KeyboardEvent) => {
    e.preventDefault();
    e.stopPropagation();
    if (active && (query === "" || active[0].toLowerCase().includes(query))) add(active[0]);
    else add(text);
  };

  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    const hasWork = query !== "" || active !== undefined;
    switch (e.key) {
      case "ArrowDown":
      case "ArrowUp":
        if (shown.length === 0) return;
        e.preventDefault();
        if (!listOpen) {
          setOpen(true);
          setHighlight(e.key === "ArrowDown" ? 0 : shown.length - 1);
        } else {
          const step = e.key === "ArrowDown" ? 1 : -1;
          setHighlight((h) => (Math.min(h, shown.length - 1) + step + shown.length) % shown.length);
        }
        return;
      case "Enter":
      case ",":
        if (hasWork) commit(e);
        return;
      case "Tab":
        if (hasWork) commit(e);
        return;
      case "Backspace":
        if (text === "" && value.length > 0) onChange(value.slice(0, -1));
        return;
    }
  };

  return (
    <div className="relative">
      <div
        className={joinClassNames(
          "flex min-h-9 w-full flex-wrap items-center gap-1.5 rounded-[12px] border border-glass bg-surface px-2 py-1.5 transition-[border-color,box-shadow] duration-150",
          "hover:border-faint focus-within:border-lavender focus-within:shadow-[0_0_0_3px_rgb(196_181_253_/_0.18)]",
        )}
        onMouseDown={(e) => {
          if (e.target !== input.current) {
            e.preventDefault();
            input.current?.focus();
          }
        }}
      >
        {value.map((tag) => (
          <span
            key={tag}
            className="inline-flex h-6 items-center gap-1 rounded-full bg-lavender/15 pl-2 pr-1 text-[12px] text-lavender-fg"
          >
            #{tag}
            <button
              type="button"
              aria-label={`${uiText.picker.removeTag} ${tag}`}
              className="inline-flex size-4 items-center justify-center rounded-full hover:bg-lavender/20"
              onClick={() => onChange(value.filter((t) => t !== tag))}
            >
              <X size={10} />
            </button>
          </span>
        ))}
        <input
          ref={input}
          value={text}
          aria-label={label}
          spellCheck={false}
          placeholder={value.length === 0 ? placeholder : undefined}
          onChange={(e) => onType(e.target.value)}
          onFocus={() => {
            if (closeTimer.current) clearTimeout(closeTimer.current);
            setOpen(true);
          }}
          onBlur={() => {
            // The typed tag is kept at once; only the list closes a moment later,
            // so a click on a suggestion still lands.
            if (query !== "") add(text);
            closeTimer.current = setTimeout(() => setOpen(false), CLOSE_DELAY_MS);
          }}
          onKeyDown={onKeyDown}
          className="h-6 min-w-[80px] flex-1 bg-transparent px-1 text-[14px] text-fg placeholder:text-subtle focus:outline-none"
        />
      </div>
      {listOpen && (
        <div
          ref={list}
          role="listbox"
          aria-label={label}
          className={joinClassNames(menuContentClass, "absolute left-0 top-full mt-1.5 w-full")}
        >
          {shown.map(([tag, count], i) => (
            <div
              key={tag}
              role="option"
              aria-selected={active?.[0] === tag}
              data-highlighted={active?.[0] === tag ? "" : undefined}
              className="flex h-8 cursor-default items-center gap-1 rounded-[8px] px-2.5 text-[13px] data-[highlighted]:bg-hover"
              onMouseDown={(e) => e.preventDefault()}
              onMouseEnter={() => setHighlight(i)}
              onClick={() => {
                add(tag);
                input.current?.focus();
              }}
            >
              <span className="min-w-0 flex-1 truncate" title={`#${tag}`}>
                {/* Spelled as the chip spells it: no gap after the mark. */}
                <span className="text-muted">#</span>
                <Highlighted tag={tag} query={query} />
              </span>
              <span className="font-mono text-[10px] text-muted tabular-nums">{count}</span>
            </div>
          ))}
        </div>
      )}
    </div>
  );
}
