// Shared by every dropdown, context menu and popover, so all menus look alike.

export const menuContentClass =
  "z-50 min-w-[192px] rounded-[12px] border border-glass bg-raised p-1 shadow-pop animate-pop-in text-fg outline-none";

export const menuItemClass =
  "flex h-8 cursor-default items-center gap-2 rounded-[8px] px-2.5 text-[13px] outline-none select-none " +
  "data-[highlighted]:bg-hover data-[disabled]:pointer-events-none data-[disabled]:opacity-40";

export const menuSeparatorClass = "my-1 h-px bg-line";
