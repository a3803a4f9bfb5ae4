-- Neovim (0.7 and later) as a user of event-declaration-validate --lsp,
-- through the set-up of doc/declaration-files.md ($EDH_LSP_SNIPPET): opens
-- the example application and the mistakes file, edits them, reads the
-- diagnostics, the hover at each and every quick fix applied, and writes it
-- all to $EDH_LSP_REPORT for check_report.py. Every wait is bounded; any
-- failure ends Neovim with status 1.
local work = os.getenv('EDH_LSP_WORK')
local report_path = os.getenv('EDH_LSP_REPORT')
local wait_ms = 15000

local published = {}
-- Every publication as the server sent it.
vim.lsp.handlers['textDocument/publishDiagnostics'] = function(_, result)
  table.insert(published, result)
end

local function fail(message)
  io.stderr:write('neovim: ' .. message .. '\n')
  vim.cmd('cquit 1')
end

local function clients_of(buf)
  if vim.lsp.get_clients then return vim.lsp.get_clients({ bufnr = buf }) end
  local found = {}
  for _, client in pairs(vim.lsp.buf_get_clients(buf)) do table.insert(found, client) end
  return found
end

local function wait(what, test)
  local value
  local ok = vim.wait(wait_ms, function()
    value = test()
    return value ~= nil
  end, 10)
  if not ok then error('no ' .. what .. ' within ' .. wait_ms .. ' ms') end
  return value
end

-- The text the server holds for |buf|: its lines, each with its line end.
local function text_of(buf)
  local lines = vim.api.nvim_buf_get_lines(buf, 0, -1, false)
  local eol = vim.bo[buf].fileformat == 'dos' and '\r\n' or '\n'
  return table.concat(lines, eol) .. eol
end

local function same_file(uri, file)
  return uri:sub(1, 5) == 'file:' and vim.uri_to_fname(uri) == file
end

-- The publication for |buf|'s current version.
local function current(buf)
  local file = vim.api.nvim_buf_get_name(buf)
  local version = vim.lsp.util.buf_versions[buf]
  return wait('diagnostics of ' .. file .. ' version ' .. tostring(version), function()
    for i = #published, 1, -1 do
      local p = published[i]
      if same_file(p.uri, file) and p.version == version then return p end
    end
  end)
end

local function open(file)
  vim.cmd('edit ' .. vim.fn.fnameescape(file))
  local buf = vim.api.nvim_get_current_buf()
  local client = wait('client attached to ' .. file, function() return clients_of(buf)[1] end)
  return buf, client
end

local function request(client, buf, method, params)
  local answer, err = client.request_sync(method, params, wait_ms, buf)
  if answer == nil then error(method .. ': ' .. tostring(err)) end
  if answer.err then error(method .. ': ' .. vim.inspect(answer.err)) end
  return answer.result
end

-- A report state: the diagnostics, the hover at each, every quick fix
-- applied by Neovim and undone again.
local function state(buf, client)
  local p = current(buf)
  local uri = vim.uri_from_bufnr(buf)
  local text = text_of(buf)
  local s = { file = vim.api.nvim_buf_get_name(buf), text = text, diagnostics = p.diagnostics,
              hovers = {}, actions = {}, on_disk = false }
  for _, d in ipairs(p.diagnostics) do
    local hover = request(client, buf, 'textDocument/hover',
      { textDocument = { uri = uri }, position = d.range.start })
    if hover ~= nil and hover ~= vim.NIL then
      table.insert(s.hovers, { code = d.code, markdown = hover.contents.value })
    end
    local actions = request(client, buf, 'textDocument/codeAction',
      { textDocument = { uri = uri }, range = d.range, context = { diagnostics = { d } } })
    for _, action in ipairs(actions or {}) do
      if action.diagnostics[1].code == d.code then
        local lines = vim.api.nvim_buf_get_lines(buf, 0, -1, false)
        vim.lsp.util.apply_workspace_edit(action.edit, client.offset_encoding)
        table.insert(s.actions, { code = d.code, message = d.message, title = action.title,
                                  text = text_of(buf) })
        vim.api.nvim_buf_set_lines(buf, 0, -1, false, lines)
        current(buf)
      end
    end
  end
  return s
end

-- Replaces the first |from| of |buf|'s text with |to|, as typing would.
local function edit(buf, from, to)
  for i, line in ipairs(vim.api.nvim_buf_get_lines(buf, 0, -1, false)) do
    local at = line:find(from, 1, true)
    if at then
      vim.api.nvim_buf_set_lines(buf, i - 1, i, false,
        { line:sub(1, at - 1) .. to .. line:sub(at + #from) })
      return
    end
  end
  error('no ' .. from .. ' in the buffer')
end

-- Puts |new| as a line of its own before the first line that starts with
-- |before|.
local function insert_before(buf, before, new)
  for i, line in ipairs(vim.api.nvim_buf_get_lines(buf, 0, -1, false)) do
    if line:sub(1, #before) == before then
      vim.api.nvim_buf_set_lines(buf, i - 1, i - 1, false, { new })
      return
    end
  end
  error('no line starting with ' .. before .. ' in the buffer')
end

local function main()
  vim.cmd('luafile ' .. vim.fn.fnameescape(os.getenv('EDH_LSP_SNIPPET')))
  local report = { client = 'Neovim ' .. tostring(vim.version().major) .. '.' ..
                     tostring(vim.version().minor) .. '.' .. tostring(vim.version().patch),
                   states = {}, entries = {} }
  -- The example application: each file, then one edited.
  local events = work .. '/app/events'
  local buf, client
  for _, name in ipairs({ 'lamp.xml', 'motion.xml', 'power.xml' }) do
    buf, client = open(events .. '/' .. name)
    table.insert(report.states, state(buf, client))
  end
  report.encoding = client.offset_encoding
  report.severity = {}
  for code, level in pairs((client.config.init_options or {}).severity or {}) do
    table.insert(report.severity, code .. '=' .. level)
  end
  buf = open(events .. '/lamp.xml')
  edit(buf, '<Boolean NiceName="On or off">0', '<Boolean NiceName="On or off">false')
  edit(buf, '<Tag>data</Tag>', '<Tag>data</Tag><Tag>data</Tag>')
  table.insert(report.states, state(buf, client))
  -- The backup beside it, not open: its directory checks.
  local backup = wait('diagnostics of the backup', function()
    for i = #published, 1, -1 do
      if same_file(published[i].uri, events .. '/lamp.xml~') then return published[i] end
    end
  end)
  table.insert(report.entries, { file = events .. '/lamp.xml~', diagnostics = backup.diagnostics })

  -- The mistakes file, then edited: a value and a suppression.
  buf, client = open(work .. '/mistakes/events/lamp.xml')
  table.insert(report.states, state(buf, client))
  edit(buf, '>050<', '>0x32<')
  insert_before(buf, '  <Item>', '  <!-- event-declaration-validate: ignore duplicate-key -->')
  table.insert(report.states, state(buf, client))

  -- Not every XML file: pom.xml gets no server.
  vim.cmd('edit ' .. vim.fn.fnameescape(work .. '/app/pom.xml'))
  local pom = vim.api.nvim_get_current_buf()
  vim.wait(300)
  if #clients_of(pom) ~= 0 then error('the server was attached to pom.xml') end

  local f = assert(io.open(report_path, 'w'))
  f:write(vim.fn.json_encode(report))
  f:close()
  -- Stop the server: shutdown and exit.
  vim.lsp.stop_client(client.id)
  wait('the server to stop', function() if client.is_stopped() then return true end end)
end

local ok, err = xpcall(main, debug.traceback)
if not ok then fail(err) end
vim.cmd('qall!')
