import { dataStore } from "../../store/dataStore";

/** The first tags of an event as small chips, with a dot in the tag's colour when it has one. */
export function TagChips({ tags, max = 2 }: { tags: readonly string[]; max?: number }) {
  const tagColors = dataStore((s) => s.settings.tagColors);
  if (!Array.isArray(tags) || tags.length === 0) return null;
  return (
    <span className="flex shrink-0 items-center gap-1">
      {tags.slice(0, max).map((tag) => {
        const color =
          typeof tagColors === "object" && tagColors !== null && Object.hasOwn(tagColors, tag)
            ? tagColors[tag]
            : undefined;
        return (
          <span
            key={tag}
            className="inline-flex h-5 items-center gap-1 rounded-full border border-glass px-2 text-[11px] text-muted"
          >
            {color && <span className="size-1.5 rounded-full" style={{ backgroundColor: color }} />}#{tag}
          </span>
        );
      })}
    </span>
  );
}
