-- Neovim's own LSP client (0.7) on storycheck --lsp, as a writer's editor runs it: a story with
-- a mistake is opened, the diagnostic comes, the buffer is fixed and the diagnostic goes, and
-- "go to definition" jumps from a choice to its label. Run headless by LanguageServerTest:
--   STORYCHECK=... STORY_DIR=... RESULT=... nvim --headless -u NONE -i NONE -n -c "luafile neovim-client.lua"
-- It writes "ok" or what went wrong to RESULT and quits.
local storycheck = os.getenv('STORYCHECK')
local story = os.getenv('STORY_DIR')
local result = os.getenv('RESULT')

local function finish(text)
  local out = io.open(result, 'w')
  out:write(text .. '\n')
  out:close()
  vim.cmd('qall!')
end

local function expect(condition, what)
  if not condition then
    finish('failed: ' .. what)
    error(what)
  end
end

vim.cmd('edit ' .. vim.fn.fnameescape(story .. '/scenario0.txt'))
local buffer = vim.api.nvim_get_current_buf()
local client = vim.lsp.start_client({ cmd = { storycheck, '--lsp' }, root_dir = story, name = 'storycheck' })
expect(client ~= nil, 'the server did not start')
vim.lsp.buf_attach_client(buffer, client)

expect(vim.wait(10000, function() return #vim.diagnostic.get(buffer) > 0 end, 20), 'no diagnostic arrived')
local found = vim.diagnostic.get(buffer)[1]
expect(found.lnum == 2, 'the diagnostic is on line ' .. found.lnum .. ', not 2')
expect(found.message == 'choice label "L2" is not found after this line', 'the message was: ' .. found.message)

-- The fix is typed, not saved: the label the choice names is added at the end.
vim.api.nvim_buf_set_lines(buffer, -1, -1, false, { 'L2', 'う left', 'pause', 'modechange 10' })
expect(vim.wait(10000, function() return #vim.diagnostic.get(buffer) == 0 end, 20), 'the diagnostic stayed after the fix')

-- On the choice's second label ("choices 質問 L1 はい L2": byte 25), go to its definition.
vim.api.nvim_win_set_cursor(0, { 3, 25 })
vim.lsp.buf.definition()
expect(vim.wait(10000, function() return vim.api.nvim_win_get_cursor(0)[1] == 8 end, 20),
  'go to definition left the cursor on line ' .. vim.api.nvim_win_get_cursor(0)[1])
expect(vim.api.nvim_get_current_line() == 'L2', 'the cursor is not on the label')

vim.lsp.stop_client(client)
finish('ok')
