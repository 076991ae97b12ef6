// Tags as removable chips followed by a text field. Enter or "," commits the typed text,
// leaving the field commits too, Backspace in an empty field removes the last tag. The
// field offers the practice's other tags as completions.
import { useId, useState } from 'react';
import { CloseIcon } from '../ui/icons';
import './clients.css';

interface TagInputProps {
  tags: string[];
  onChange: (tags: string[]) => void;
  placeholder: string;
  suggestions: string[];
}

export function TagInput({ tags, onChange, placeholder, suggestions }: TagInputProps) {
  const [text, setText] = useState('');
  const listId = useId();
  const lowerTags = new Set(tags.map((tag) => tag.toLowerCase()));
  const completions = suggestions.filter((tag) => !lowerTags.has(tag.toLowerCase()));

  const commit = () => {
    const tag = text.trim();
    if (tag !== '' && !lowerTags.has(tag.toLowerCase())) onChange([...tags, tag]);
    setText('');
  };

  return (
    <div className="tag-input">
      {tags.map((tag) => (
        <span key={tag} className="tag-chip">
          {tag}
          <button type="button" aria-label={`Remove ${tag}`} onClick={() => onChange(tags.filter((t) => t !== tag))}>
            <CloseIcon size={10} />
          </button>
        </span>
      ))}
      <input
        type="text"
        value={text}
        list={listId}
        placeholder={tags.length === 0 ? placeholder : ''}
        onChange={(event) => setText(event.target.value)}
        onBlur={commit}
        onKeyDown={(event) => {
          if (event.key === 'Enter' || event.key === ',') {
            event.preventDefault();
            commit();
          } else if (event.key === 'Backspace' && text === '' && tags.length > 0) {
            onChange(tags.slice(0, -1));
          }
        }}
      />
      <datalist id={listId}>
        {completions.map((tag) => (
          <option key={tag} value={tag} />
        ))}
      </datalist>
    </div>
  );
}
