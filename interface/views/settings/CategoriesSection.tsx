'use client';
import { useState } from 'react';
import type { LibraryCategory } from '../../domain';
import { Icon } from '../../kit/Icon';
import { useToast } from '../../frame/toast';
import { useData } from '../../storage/DataProvider';
import { errorMessage } from '../../storage/errors';
import { SettingsSection } from './SettingsSection';
import { categoryMoves, nextCategoryOrder, sortCategories } from './sectionsLogic';
import { useConfirm } from '../../frame/confirm';
import { useJournalActions } from '../../frame/journalActions';

function CategoryName({ category }: { category: LibraryCategory }) {
  const actions = useJournalActions();
  const toast = useToast();
  const [name, setName] = useState(category.name);
  const rename = async () => {
    const next = name.trim();
    if (next === '' || next === category.name) return;
    try {
      await actions.renameCategory(category.id, next);
    } catch (failure) {
      toast(errorMessage(failure), 'err');
    }
  };
  return (
    <input
      className="font-body-default bg-transparent border-b border-transparent focus:border-primary outline-none flex-1 min-w-0"
      aria-label={`Name of ${category.name}`}
      value={name}
      onChange={(e) => setName(e.target.value)}
      onBlur={() => void rename()}
    />
  );
}

export function CategoriesSection() {
  const { data } = useData();
  const actions = useJournalActions();
  const toast = useToast();
  const { ask } = useConfirm();
  const [input, setInput] = useState('');
  const sorted = sortCategories(data.categories);

  const run = async (change: () => Promise<unknown>) => {
    try {
      await change();
      return true;
    } catch (failure) {
      toast(errorMessage(failure), 'err');
      return false;
    }
  };

  const move = (index: number, by: -1 | 1) => {
    const moves = categoryMoves(sorted, index, by);
    if (moves.length === 0) return;
    void run(() => actions.moveCategories(moves));
  };

  const remove = async (category: LibraryCategory) => {
    if (!(await ask(`Delete category "${category.name}"? Its entries become uncategorized.`))) return;
    void run(() => actions.deleteCategory(category.id));
  };

  const add = async () => {
    const name = input.trim();
    if (name === '') return;
    if (await run(() => actions.createCategory(name, nextCategoryOrder(sorted)))) setInput('');
  };

  return (
    <SettingsSection id="categories" icon="folder" title="Library categories">
      <div className="flex flex-col gap-1.5">
        {sorted.map((c, index) => {
          const entries = data.entries.filter((e) => e.category_id === c.id).length;
          return (
            <div
              key={c.id}
              data-testid="category-row"
              className="flex items-center gap-2 bg-surface-container-lowest rounded px-space-sm py-1"
            >
              <CategoryName category={c} />
              <span className="font-label-micro text-label-micro text-outline">{entries} entries</span>
              <button
                type="button"
                aria-label={`Move ${c.name} up`}
                disabled={index === 0}
                className="disabled:opacity-30"
                onClick={() => move(index, -1)}
              >
                <Icon name="arrow_upward" size={15} />
              </button>
              <button
                type="button"
                aria-label={`Move ${c.name} down`}
                disabled={index === sorted.length - 1}
                className="disabled:opacity-30"
                onClick={() => move(index, 1)}
              >
                <Icon name="arrow_downward" size={15} />
              </button>
              <button
                type="button"
                aria-label={`Delete ${c.name}`}
                className="hover:text-tertiary"
                onClick={() => remove(c)}
              >
                <Icon name="delete" size={15} />
              </button>
            </div>
          );
        })}
        <div className="flex items-center gap-2">
          <input
            className="field"
            placeholder="New category"
            aria-label="New category"
            value={input}
            onChange={(e) => setInput(e.target.value)}
            onKeyDown={(e) => {
              if (e.key === 'Enter') {
                e.preventDefault();
                void add();
              }
            }}
          />
          <button type="button" className="btn-primary h-8" disabled={input.trim() === ''} onClick={() => void add()}>
            <Icon name="add" size={14} />
            Add
          </button>
        </div>
      </div>
    </SettingsSection>
  );
}
